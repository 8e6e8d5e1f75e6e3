// One reader, one writer and one cloner for every element class of the weather binding, walking the
// class's schema table (WeatherxmlSchema.h).
#include "chartprogram/xmlbinding/detail/WeatherxmlSchema.h"

#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

namespace orveld::weatherxml {

namespace {

using Text = std::unique_ptr<std::string>;

// The end check follows directly on the advance, so input that stops inside a tag is noticed where
// it stops.
void step(xmlBContext* in)
{
    in->Advance();
    in->CheckNotAtEnd();
}

// Attribute texts are written escaped; on reading the five named entities are decoded again, and an
// '&' that starts none of them stays a plain '&' (so files written before escaping read as they did).
void decodeAttributeEntities(std::string& s)
{
    // A text without '&' cannot hold an entity and is left as it is, without building a second
    // string.
    if (s.find('&') == std::string::npos) return;
    static constexpr struct {
        const char* entity;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            bool decoded = false;
            for (const auto& e : kEntities) {
                const std::size_t n = std::strlen(e.entity);
                if (s.compare(i, n, e.entity) == 0) {
                    out += e.c;
                    // The loop's own ++i accounts for the last character of the entity. Decoded
                    // output is not looked at again, so "&amp;lt;" gives "&lt;" and not '<': the
                    // first five characters become '&', then "lt;" is copied plain.
                    i += n - 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        out += s[i];
    }
    s.swap(out);
}

// Both codes are negative, so a result from 0 up is an index into the attributes. Read skips a
// foreign attribute on kNoMatch, but cannot do so on kListEnded, as the position is then already
// inside a name.
constexpr int kNoMatch = -1;          // nothing consumed: an attribute of another name may follow
constexpr int kListEnded = -2;        // leading letters consumed without a known name: the list ends

// Recognises a known attribute name followed directly by '=', as a decision tree over the names would:
// the characters that tell the names apart are consumed one by one, a stretch that all remaining names
// share (or the rest of the last remaining name) is compared whole. "N='1'" where Name and North are
// known thus consumes the 'N' and ends the attribute list; in a class with a single attribute nothing
// is consumed and such an attribute is skipped.
int matchAttributeName(xmlBContext* in, std::span<const Attribute> attributes)
{
    // One bit stands for one attribute, so the mask has room for 32. Shifting a 32-bit 1 by 32 is
    // undefined, hence the separate case; three attributes give (1 << 3) - 1 = 7, which is bits 0
    // to 2.
    std::uint32_t candidates = attributes.size() >= 32 ? ~0u : ((1u << attributes.size()) - 1u);
    std::size_t depth = 0;
    bool consumed = false;
    for (;;) {
        int first = -1;
        int count = 0;
        for (std::size_t i = 0; i < attributes.size(); ++i)
            if (candidates & (1u << i)) {
                if (first < 0) first = static_cast<int>(i);
                ++count;
            }
        if (count == 0) return consumed ? kListEnded : kNoMatch;
        const char* lead = attributes[static_cast<std::size_t>(first)].nameEq + depth;
        // The last remaining name is settled by its whole rest, the '=' included. With Name and
        // North known, "Name=" passes as the shared 'N', then 'a' by choice, then "me=" here.
        if (count == 1) {
            if (in->MatchString(lead)) return first;
            return consumed ? kListEnded : kNoMatch;
        }
        // The stretch every candidate shares from here on.
        std::size_t shared = std::strlen(lead);
        // Cuts the stretch down to what each candidate shares with the first: "Name=" and "North="
        // leave one character, 'N'. The closing '=' keeps a name from being the mere beginning of
        // a longer one, so different names part there at the latest.
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            if (!(candidates & (1u << i))) continue;
            const char* other = attributes[i].nameEq + depth;
            std::size_t k = 0;
            while (k < shared && lead[k] == other[k]) ++k;
            shared = k;
        }
        if (shared > 0) {
            // MatchString takes a terminated string, and the stretch ends in the middle of lead,
            // so it needs a copy of its own.
            const std::string stretch(lead, shared);
            if (!in->MatchString(stretch.c_str())) return consumed ? kListEnded : kNoMatch;
            consumed = true;
            depth += shared;
            continue;
        }
        // The candidates differ at this character. It is consumed only when at least one of them
        // continues with it, so a mismatch at depth 0 leaves the whole name in place for
        // skipAttribute.
        const int c = in->Current();
        std::uint32_t next = 0;
        for (std::size_t i = 0; i < attributes.size(); ++i)
            if ((candidates & (1u << i)) && static_cast<unsigned char>(attributes[i].nameEq[depth]) == c) next |= 1u << i;
        if (!next) return consumed ? kListEnded : kNoMatch;
        step(in);
        consumed = true;
        ++depth;
        candidates = next;
    }
}

// Opens an attribute value: consumes the quote and yields the closing character, or records "Quote
// expected" and yields a blank.
char openQuote(xmlBContext* in)
{
    const int c = in->Current();
    if (c == '\'' || c == '"') {
        step(in);
        return static_cast<char>(c);
    }
    // The blank is only a filler: Read tests the error flag before it would come to closeQuote.
    in->SetError("Quote expected");
    return ' ';
}

// The value has to end with the same kind of quote that opened it. The cast matters because
// Current() yields an int, while a plain char may be negative.
void closeQuote(xmlBContext* in, char close)
{
    if (in->Current() == static_cast<unsigned char>(close)) step(in);
    else in->SetErrorFormat("Char expected: %c\n", close);
}

// An attribute of another name, skipped with its value and the blanks behind it.
void skipAttribute(xmlBContext* in)
{
    xmlBAcceptor::SkipAttribute(in);
    in->SkipWhitespace();
}

// The error flag is part of the condition because a failed skip could leave the position on a
// letter, and the loop would then go on without progress.
void skipAttributes(xmlBContext* in)
{
    while (!in->ErrorFlag() && xmlBContext::IsLetterOrDigit(in->Current())) skipAttribute(in);
}

// Decides whether Write puts an attribute out. WhenFlag keeps a value of 0, since only the flag
// counts, while WhenNotZero drops it; a NaN or infinite double is dropped there too.
bool present(const Attribute& a, const xmlBBase& e)
{
    switch (a.presence) {
    case Presence::Required: return true;
    case Presence::WhenFlag: return xmlb::member<int>(a.flag, e) != 0;
    case Presence::WhenSet: return xmlb::member<Text>(a.value, e) != nullptr;
    case Presence::WhenNotZero:
        if (a.type == AttrType::Int) return xmlb::member<int>(a.value, e) != 0;
        if (a.type == AttrType::Double) {
            const double v = xmlb::member<double>(a.value, e);
            return v != 0.0 && std::isfinite(v);
        }
        return true;
    }
    return true;
}

void putInt(xmlBBuffer* out, int v)
{
    // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    out->PutText(text);
}

// Reads a text or number element of Admin from just behind "<name" to its end tag.
void readValueElement(xmlBBase& e, const Child& c, xmlBContext* in)
{
    if (in->SkipWhitespace()) return;
    // Attributes on such an element are accepted but not stored, so they do not come back when the
    // element is written.
    skipAttributes(in);
    if (in->SkipWhitespace()) return;
    // The self-closed form ends the element without touching the member, which keeps the value it
    // had.
    if (in->Current() == '/') {
        step(in);
        if (in->Current() == '>') step(in);
        else in->SetErrorFormat("Char expected: %c\n", '>');
        return;
    }
    if (in->Current() != '>') {
        in->SetErrorFormat("Char expected: %c\n", '>');
        return;
    }
    step(in);
    if (c.kind == ChildKind::TextElement) {
        // Blanks behind '>' are not skipped for a text, because they belong to it. A number allows
        // them on both sides, so " 12 " gives 12.
        Text text = TheWeatherxmlAcceptor.ReadText(in, -1, 0, xmlBAcceptor::kPreserve);
        if (in->ErrorFlag()) return;
        xmlb::member<Text>(c.value, e) = std::move(text);
    } else {
        if (in->SkipWhitespace()) return;
        xmlb::member<int>(c.value, e) = in->ReadInt();
        if (in->SkipWhitespace()) return;
    }
    if (!in->MatchString(c.endTag)) in->SetErrorFormat("String expected: %s\n", c.endTag);
}

}  // namespace

// Takes the attributes in any order, then either the short "/>" ending or '>' with content and end
// tag. The result is the context's error flag, so 0 means that the element was read whole.
int Read(xmlBBase& e, const Schema& s, xmlBContext* in)
{
    if (in->SkipWhitespace()) return in->ErrorFlag();
    // One bit per index of s.attributes, set when that attribute is met. It serves both the
    // duplicate test and the later search for missing mandatory attributes; skipped foreign
    // attributes are not recorded.
    std::uint32_t seen = 0;
    for (;;) {
        const int index = matchAttributeName(in, s.attributes);
        if (index >= 0) {
            const Attribute& a = s.attributes[static_cast<std::size_t>(index)];
            if (seen & (1u << index)) {
                in->SetError((std::string("Duplicate attribute: ") + a.name).c_str());
                return in->ErrorFlag();
            }
            seen |= 1u << index;
            const char close = openQuote(in);
            switch (a.type) {
            case AttrType::Text: {
                // Decoding comes after the raw value has been cut at its closing quote, so an
                // encoded quote inside the value cannot end it early.
                Text value = in->ReadAttributeValue(-1, close);
                decodeAttributeEntities(*value);
                xmlb::member<Text>(a.value, e) = std::move(value);
                break;
            }
            case AttrType::Int: xmlb::member<int>(a.value, e) = in->ReadInt(); break;
            case AttrType::Double: xmlb::member<double>(a.value, e) = in->ReadDouble(); break;
            // A fixed attribute has no member to fill; its one character only has to equal the one
            // in the table.
            case AttrType::Fixed:
                if (in->Current() == static_cast<unsigned char>(a.fixed)) step(in);
                else in->SetErrorFormat("Char expected: %c\n", a.fixed);
                break;
            }
            if (a.presence == Presence::WhenFlag) xmlb::member<int>(a.flag, e) = 1;
            if (in->ErrorFlag()) return in->ErrorFlag();
            closeQuote(in, close);
            if (in->SkipWhitespace()) return in->ErrorFlag();
            continue;
        }
        // On kListEnded the loop ends even if a letter follows, since part of a name is gone. With
        // Name and North known, "N='1'" stops at the '=' and fails the '>' test below, or fails
        // earlier if a mandatory attribute is missing.
        if (index == kNoMatch && xmlBContext::IsLetterOrDigit(in->Current())) {
            skipAttribute(in);
            if (in->ErrorFlag()) return in->ErrorFlag();
            continue;
        }
        break;
    }
    // This has to wait for the end of the list, as the order of attributes is free. The first
    // missing one in table order is reported.
    for (std::size_t i = 0; i < s.attributes.size(); ++i) {
        const Attribute& a = s.attributes[i];
        if (a.presence == Presence::Required && !(seen & (1u << i))) {
            in->SetError((std::string("Mandatory attribute missing: ") + a.name + " in " + (s.label ? s.label : "")).c_str());
            return in->ErrorFlag();
        }
    }
    if (in->SkipWhitespace()) return in->ErrorFlag();
    // Where the schema does not allow the empty form, the '/' is left in place and fails the '>'
    // test that follows.
    if (s.emptyFormRead && in->Current() == '/') {
        step(in);
        if (in->Current() == '>') step(in);
        else in->SetErrorFormat("Char expected: %c\n", '>');
        return in->ErrorFlag();
    }
    if (in->Current() != '>') {
        in->SetErrorFormat("Char expected: %c\n", '>');
        return in->ErrorFlag();
    }
    step(in);
    // Called through the virtual method, so a class that overrides ReadContent is respected. The
    // result is not tested here, because an error stays in the context.
    e.ReadContent(in);
    if (in->SkipWhitespace()) return in->ErrorFlag();
    if (!in->MatchString(s.endTag)) in->SetErrorFormat("String expected: %s\n", s.endTag);
    return in->ErrorFlag();
}

int ReadContent(xmlBBase& e, const Schema& s, xmlBContext* in)
{
    // An element without children may hold only blanks before its end tag, which Read matches
    // next.
    if (s.children.empty()) return in->SkipWhitespace();
    // The table's order is the document's order: an entry is tried once and not returned to. An
    // optional child that comes too late stays unread, and the next required child or the end tag
    // then fails to match.
    for (const Child& c : s.children) {
        if (in->SkipWhitespace()) return in->ErrorFlag();
        switch (c.kind) {
        case ChildKind::Single: {
            if (!in->MatchString(c.openText)) {
                in->SetErrorFormat("String expected: %s\n", c.openText);
                return in->ErrorFlag();
            }
            if (xmlBContext::IsLetterOrDigit(in->Current())) {
                in->SetError("White space expected after TAG");
                return in->ErrorFlag();
            }
            std::unique_ptr<xmlBBase> child = c.read(in);
            if (in->ErrorFlag() || !child) return in->ErrorFlag();
            // The plain pointer is taken before the move, because child is empty once set has
            // received it and AdoptChild still needs the element.
            xmlBBase* raw = child.get();
            c.child->set(e, std::move(child));
            e.AdoptChild(raw);
            break;
        }
        case ChildKind::FlaggedSingle: {
            // A missing tag is no error here: the flag keeps its value and the next table entry is
            // tried.
            if (!in->MatchTag(c.openText)) break;
            xmlb::member<int>(c.flag, e) = 1;
            std::unique_ptr<xmlBBase> child = c.read(in);
            if (in->ErrorFlag() || !child) return in->ErrorFlag();
            xmlBBase* raw = child.get();
            c.child->set(e, std::move(child));
            e.AdoptChild(raw);
            break;
        }
        case ChildKind::List: {
            bool any = false;
            // Collects items as long as the same tag follows. The blanks behind an item are
            // skipped inside the loop, so that the next tag stands directly at the position when
            // MatchTag looks for it.
            while (in->MatchTag(c.openText)) {
                std::unique_ptr<xmlBBase> item = c.read(in);
                if (in->ErrorFlag() || !item) return in->ErrorFlag();
                c.list->add(e, std::move(item));
                any = true;
                if (in->SkipWhitespace()) return in->ErrorFlag();
            }
            if (c.required && !any) {
                in->SetError("At least one element expected in repetition");
                return in->ErrorFlag();
            }
            break;
        }
        case ChildKind::TextElement:
        case ChildKind::IntElement:
            if (c.required) {
                if (!in->MatchString(c.openText)) {
                    in->SetErrorFormat("String expected: %s\n", c.openText);
                    return in->ErrorFlag();
                }
                if (xmlBContext::IsLetterOrDigit(in->Current())) {
                    in->SetError("White space expected after TAG");
                    return in->ErrorFlag();
                }
            } else if (!in->MatchTag(c.openText)) {
                break;
            }
            readValueElement(e, c, in);
            if (in->ErrorFlag()) return in->ErrorFlag();
            break;
        }
    }
    return in->SkipWhitespace();
}

void Write(const xmlBBase& e, const Schema& s, xmlBBuffer* out)
{
    // The header is markup from in front of the root, so it is written as it stands; escaping
    // would turn its '<' into an entity.
    if (s.header) {
        if (const Text& header = xmlb::member<Text>(s.header, e)) out->PutText(std::string_view(*header));
    }
    out->PutText(s.openText);
    for (const Attribute& a : s.attributes) {
        if (!present(a, e)) continue;
        out->PutChar(' ');
        out->PutText(a.nameEq);
        out->PutChar('"');
        switch (a.type) {
        case AttrType::Text:
            // A required text that was never set is written empty, so the document still reads.
            if (const Text& t = xmlb::member<Text>(a.value, e)) TheWeatherxmlAcceptor.EscapeText(out, *t);
            break;
        case AttrType::Int: putInt(out, xmlb::member<int>(a.value, e)); break;
        case AttrType::Double: WriteDouble(out, xmlb::member<double>(a.value, e)); break;
        case AttrType::Fixed: out->PutChar(a.fixed); break;
        }
        out->PutChar('"');
    }
    if (!s.hasChildren) {
        out->PutText("/>");
        e.WriteContent(out);
        return;
    }
    out->PutChar('>');
    e.WriteContent(out);
    out->PutText(s.endTag);
}

void WriteContent(const xmlBBase& e, const Schema& s, xmlBBuffer* out)
{
    for (const Child& c : s.children) {
        switch (c.kind) {
        case ChildKind::Single:
            // A required child that was never set is left out.
            if (const xmlBBase* child = c.child->get(e)) child->Write(out);
            break;
        case ChildKind::FlaggedSingle:
            // Flag and child are both needed, so clearing the flag keeps a child out of the
            // document without removing it from the element.
            if (xmlb::member<int>(c.flag, e) != 0)
                if (const xmlBBase* child = c.child->get(e)) child->Write(out);
            break;
        case ChildKind::List: {
            const std::size_t n = c.list->count(e);
            for (std::size_t i = 0; i < n; ++i) WriteElementChain(c.list->at(e, i), out);
            break;
        }
        case ChildKind::TextElement: {
            const Text& t = xmlb::member<Text>(c.value, e);
            // Unset and empty differ for an optional text: null writes nothing, an empty string
            // writes a pair of tags with nothing between. A required text gets its tags in both
            // cases, because ReadContent insists on finding them.
            if (!c.required && !t) break;
            out->PutText(c.openText);
            out->PutChar('>');
            if (t) TheWeatherxmlAcceptor.EscapeText(out, *t);
            out->PutText(c.endTag);
            break;
        }
        case ChildKind::IntElement: {
            const int v = xmlb::member<int>(c.value, e);
            if (v == 0) break;
            out->PutText(c.openText);
            out->PutChar('>');
            putInt(out, v);
            out->PutText(c.endTag);
            break;
        }
        }
    }
}

// Copies the element and the tree below it. Without a target a new instance is made, which then
// belongs to the caller; otherwise the given element is filled and returned. Null means that the
// allocation failed or that the classes differ.
xmlBBase* Clone(const xmlBBase& e, const Schema& s, xmlBBase* target)
{
    if (!target) {
        target = s.create();
        if (!target) {
            std::printf("Warning!!! Cannot allocate an instance of %s\n", s.className);
            return nullptr;
        }
    } else if (typeid(*target) != typeid(e)) {
        return nullptr;   // a copy goes only into an element of the same class
    }
    // The qualified name calls the base version directly. A plain e.Clone(target) would dispatch
    // to WeatherxmlElement::Clone, arrive here again and never end.
    e.xmlBBase::Clone(target);   // clears the target's links

    // The target gets a string of its own, since each element owns its texts through a unique_ptr.
    auto copyText = [&](xmlb::MemberRef ref) {
        if (const Text& t = xmlb::member<Text>(ref, e)) xmlb::member<Text>(ref, *target) = std::make_unique<std::string>(*t);
    };
    for (const Attribute& a : s.attributes) {
        switch (a.type) {
        case AttrType::Text: copyText(a.value); break;
        case AttrType::Int: xmlb::member<int>(a.value, *target) = xmlb::member<int>(a.value, e); break;
        case AttrType::Double: xmlb::member<double>(a.value, *target) = xmlb::member<double>(a.value, e); break;
        case AttrType::Fixed: break;
        }
        // The flag travels with the value, so that present gives the same answer for the copy as
        // for the original.
        if (a.flag) xmlb::member<int>(a.flag, *target) = xmlb::member<int>(a.flag, e);
    }
    if (s.header) copyText(s.header);
    for (const Child& c : s.children) {
        switch (c.kind) {
        case ChildKind::FlaggedSingle:
            xmlb::member<int>(c.flag, *target) = xmlb::member<int>(c.flag, e);
            // A flagged child differs from a plain one only by its flag; the child itself is
            // copied in the same way.
            [[fallthrough]];
        case ChildKind::Single:
            // Clone(nullptr) makes a new child that nobody owns yet, so it goes into a unique_ptr
            // at once. The call is virtual and copies the child's own subtree by the table of its
            // class.
            if (const xmlBBase* child = c.child->get(e)) c.child->set(*target, std::unique_ptr<xmlBBase>(child->Clone(nullptr)));
            break;
        case ChildKind::List: {
            const std::size_t n = c.list->count(e);
            for (std::size_t i = 0; i < n; ++i) c.list->add(*target, std::unique_ptr<xmlBBase>(c.list->at(e, i)->Clone(nullptr)));
            break;
        }
        case ChildKind::TextElement: copyText(c.value); break;
        case ChildKind::IntElement: xmlb::member<int>(c.value, *target) = xmlb::member<int>(c.value, e); break;
        }
    }
    return target;
}

}  // namespace orveld::weatherxml
