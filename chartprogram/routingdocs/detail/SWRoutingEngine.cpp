// One reader, one writer and one cloner for the table-driven classes of the weather-routing documents.
#include "chartprogram/routingdocs/detail/SWRoutingSchema.h"

#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

namespace orveld::SWRouting::engine {

namespace {

using Text = std::unique_ptr<std::string>;

// Moves over one character and checks for the end of the input at once, so callers may look at the
// next character straight away.
void step(xmlBContext* in)
{
    in->Advance();
    in->CheckNotAtEnd();
}

// Tells whether a number is worth writing under the rules that leave out unset values. Zero of
// either sign, infinities and NaN fail; NaN needs the second test because it compares unequal to
// 0.0.
bool usable(double v)
{
    return v != 0.0 && std::isfinite(v);
}

}  // namespace

// Expects whitespace to be skipped already. It stops at the first character that cannot begin an
// attribute name, normally the slash or bracket closing the tag, which the caller then checks. An
// error also ends the loop and is left in the context for the caller.
void skipAttributes(xmlBContext* in)
{
    while (!in->ErrorFlag() && xmlBContext::IsLetterOrDigit(in->Current())) {
        xmlBAcceptor::SkipAttribute(in);
        if (in->SkipWhitespace()) return;
    }
}

namespace {

void putInt(xmlBBuffer* out, int v)
{
    // Room for the longest 32-bit value, -2147483648, which takes 11 characters and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    out->PutText(text);
}

// Reads a value row from just behind its open text: attributes, then "/>" (the member stays as it is)
// or ">", the value and the row's end tag.
void readValue(xmlBBase& e, const Row& r, xmlBContext* in)
{
    if (in->SkipWhitespace()) return;
    skipAttributes(in);
    if (in->SkipWhitespace()) return;
    // The empty form returns before the flag is set. A row written under FullElseEmptyForm thus
    // comes back as it went out: flag 0 gives the empty form, and the empty form leaves the flag
    // at 0.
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
    // The flag records that the full form was present, so a value of 0 can be told from one that
    // was not given.
    if (r.flag) xmlb::member<int>(r.flag, e) = 1;
    if (r.kind == Kind::Text) {
        // Text is read without skipping whitespace first, because leading blanks belong to it. It
        // goes into the member only after the error check, so a failed read leaves the former text
        // in place.
        Text text = TheSWRoutingAcceptor.ReadText(in, -1, 0, xmlBAcceptor::kPreserve);
        if (in->ErrorFlag()) return;
        xmlb::member<Text>(r.value, e) = std::move(text);
    } else {
        if (in->SkipWhitespace()) return;
        switch (r.kind) {
        case Kind::Number: xmlb::member<double>(r.value, e) = in->ReadDouble(); break;
        case Kind::Integer: xmlb::member<int>(r.value, e) = in->ReadInt(); break;
        case Kind::Enum: xmlb::member<int>(r.value, e) = r.readEnum(in); break;
        case Kind::Truth: xmlb::member<int>(r.value, e) = TheSWRoutingAcceptor.ReadBoolean(in); break;
        case Kind::TrueFalse: xmlb::member<int>(r.value, e) = TheSWRoutingAcceptor.ReadTrueFalse(in); break;
        default: break;
        }
        if (in->ErrorFlag()) return;
    }
    if (in->SkipWhitespace()) return;
    if (!in->MatchString(r.endTag)) in->SetErrorFormat("String expected: %s\n", r.endTag);
}

void readChild(xmlBBase& e, const Row& r, xmlBContext* in)
{
    // A class that stands under several names cannot know which end tag closes it, so the row
    // passes its own; other classes get null and use the tag of their schema.
    std::unique_ptr<xmlBBase> c = r.multiName ? r.read(in, r.endTag, static_cast<int>(std::strlen(r.endTag)))
                                              : r.read(in, nullptr, 0);
    if (in->ErrorFlag() || !c) return;
    // The pointer is kept because set takes ownership and leaves c empty, while AdoptChild still
    // needs the child. On the error path above, c destroys the partly read child.
    xmlBBase* raw = c.get();
    r.child->set(e, std::move(c));
    e.AdoptChild(raw);
}

void readItems(xmlBBase& e, const Row& r, xmlBContext* in)
{
    const int itemEndLength = r.itemMultiName ? static_cast<int>(std::strlen(r.itemEndTag)) : 0;
    // Matching the tag moves behind the item's open text, where the item's read entry expects to
    // start. The first tag that is not an item ends the list without an error, so no items at all
    // is accepted here.
    while (in->MatchTag(r.itemOpenText)) {
        std::unique_ptr<xmlBBase> item = r.read(in, r.itemMultiName ? r.itemEndTag : nullptr, itemEndLength);
        if (in->ErrorFlag() || !item) return;
        r.list->add(e, std::move(item));
        if (in->SkipWhitespace()) return;
    }
}

// A wrapper from just behind its open text: "/>" or an empty wrapper leaves the list unmade.
void readWrapped(xmlBBase& e, const Row& r, xmlBContext* in)
{
    if (in->SkipWhitespace()) return;
    skipAttributes(in);
    if (in->SkipWhitespace()) return;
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
    if (in->SkipWhitespace()) return;
    readItems(e, r, in);
    if (in->SkipWhitespace()) return;
    if (!in->MatchString(r.endTag)) in->SetErrorFormat("String expected: %s\n", r.endTag);
}

// Reads one row whose open text stands at the position. A required row is matched plainly (and must not
// run on into a longer name), an optional one as a whole tag; an optional row that is not there reads
// nothing.
void readRow(xmlBBase& e, const Row& r, xmlBContext* in)
{
    // An unwrapped list has no tag of its own: its items stand directly among the parent's other
    // elements. It must be handled before the matching below, which would consume the first item's
    // open text.
    if (r.kind == Kind::UnwrappedList) {
        readItems(e, r, in);
        return;
    }
    if (r.required) {
        if (!in->MatchString(r.openText)) {
            in->SetErrorFormat("String expected: %s\n", r.openText);
            return;
        }
        // The plain match also succeeds on the beginning of a longer name: DayCost would fit
        // DayCosts. A letter or digit right behind the match shows that case.
        if (xmlBContext::IsLetterOrDigit(in->Current())) {
            in->SetError("White space expected after TAG");
            return;
        }
    } else if (!in->MatchTag(r.openText)) {
        return;
    }
    switch (r.kind) {
    case Kind::Child: readChild(e, r, in); break;
    case Kind::WrappedList: readWrapped(e, r, in); break;
    default: readValue(e, r, in); break;
    }
}

// The row whose name, the longest that fits, stands behind the '<' at the position; -1 for none.
int recognise(const Schema& s, xmlBContext* in)
{
    // Only looks ahead and leaves the position alone, so that readRow can match the open text
    // itself.
    if (in->Current() != '<') return -1;
    const int at = in->GetPosition() + 1;
    const int first = in->CharAt(at);
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const char* name = s.rows[i].name;
        // CharAt is compared as an unsigned value; without the cast, a name byte above 127 would
        // be negative where char is signed and would not match.
        if (static_cast<unsigned char>(name[0]) != first) continue;
        std::size_t k = 1;
        while (name[k] && in->CharAt(at + static_cast<int>(k)) == static_cast<unsigned char>(name[k])) ++k;
        // A name counts when it fits to its last character, and the longest wins whatever the
        // table order. With rows Max and MaxSpeed, the tag MaxSpeed fits both, with lengths 3 and
        // 8, and the second is taken.
        if (!name[k] && k > bestLength) {
            best = static_cast<int>(i);
            bestLength = k;
        }
    }
    return best;
}

// Writes one value row, or nothing when its write rule leaves the value out. The rule's effect
// depends on the kind: numbers look at the flag and the value, the others ask only whether the
// rule is Always.
void writeValue(const xmlBBase& e, const Row& r, xmlBBuffer* out)
{
    switch (r.kind) {
    case Kind::Text: {
        const Text& t = xmlb::member<Text>(r.value, e);
        // A null text is left out unless the rule is Always, which gives an empty element. A text
        // that is set but empty is written under each rule.
        if (r.write != WriteRule::Always && !t) return;
        out->PutText(r.startTag);
        if (t) TheSWRoutingAcceptor.EscapeText(out, *t);
        out->PutText(r.endTag);
        return;
    }
    case Kind::Number: {
        const double v = xmlb::member<double>(r.value, e);
        // A row without a flag counts as flag 0, so the rules that ask for the flag would leave
        // its value out.
        const int flag = r.flag ? xmlb::member<int>(r.flag, e) : 0;
        // For flag 1 and value 0.0, WhenFlag writes the zero while WhenFlagAndNonZero writes
        // nothing. WhenPresent ignores the flag and goes by the value alone.
        switch (r.write) {
        case WriteRule::Always: break;
        case WriteRule::WhenPresent:
            if (!usable(v)) return;
            break;
        case WriteRule::WhenFlag:
            if (!flag) return;
            break;
        case WriteRule::WhenFlagAndNonZero:
            if (!flag || !usable(v)) return;
            break;
        case WriteRule::FullElseEmptyForm:
            if (!flag) {
                out->PutText(r.openText);
                out->PutText("/>");
                return;
            }
            break;
        }
        out->PutText(r.startTag);
        WriteDouble(out, v);
        out->PutText(r.endTag);
        return;
    }
    // Integers are written whatever the row's rule says, zero included.
    case Kind::Integer:
        out->PutText(r.startTag);
        putInt(out, xmlb::member<int>(r.value, e));
        out->PutText(r.endTag);
        return;
    case Kind::Enum:
    case Kind::TrueFalse: {
        const int v = xmlb::member<int>(r.value, e);
        const char* text = r.kind == Kind::Enum ? r.enumText(v) : SWRoutingAcceptor_::TrueFalseText(v);
        // The text is empty for 0 and for values outside the enumeration, so an unset value is
        // left out, or written as an empty element under Always.
        if (r.write != WriteRule::Always && !*text) return;
        out->PutText(r.startTag);
        out->PutText(text);
        out->PutText(r.endTag);
        return;
    }
    case Kind::Truth: {
        const int v = xmlb::member<int>(r.value, e);
        // A false value is left out unless the rule is Always. Nothing is lost for a reader
        // filling a new element whose member starts at 0.
        if (r.write != WriteRule::Always && !v) return;
        out->PutText(r.startTag);
        out->PutText(v ? "TRUE" : "FALSE");
        out->PutText(r.endTag);
        return;
    }
    default: return;
    }
}

void writeItems(const xmlBBase& e, const Row& r, xmlBBuffer* out)
{
    const std::size_t n = r.list->count(e);
    for (std::size_t i = 0; i < n; ++i) {
        const xmlBBase* item = r.list->at(e, i);
        if (r.itemMultiName) item->Write(out, r.itemOpenText, r.itemEndTag);
        else item->Write(out);
    }
}

}  // namespace

// Starts behind the open text and ends behind the end tag. The content goes through the element's
// virtual ReadContent, so a class can replace that step and keep the tag handling here.
int Read(xmlBBase& e, const Schema& s, xmlBContext* in, const char* endTag)
{
    if (in->SkipWhitespace()) return in->ErrorFlag();
    skipAttributes(in);
    if (in->SkipWhitespace()) return in->ErrorFlag();
    // Only schemas that allow the empty form take the slash; for the others it falls through to
    // the bracket check and is reported there.
    if (s.emptyForm && in->Current() == '/') {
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
    e.ReadContent(in);
    if (in->SkipWhitespace()) return in->ErrorFlag();
    // The caller's end tag counts only for classes with several names; for the rest it is ignored
    // even when given.
    const char* end = s.multiName && endTag ? endTag : s.endTag;
    if (!in->MatchString(end)) in->SetErrorFormat("String expected: %s\n", end);
    return in->ErrorFlag();
}

// Reads the rows in one of two ways. A sequence tries each row once in table order; a permutation
// lets the document choose the order and checks for duplicates and missing rows itself.
int ReadContent(xmlBBase& e, const Schema& s, xmlBContext* in)
{
    if (in->SkipWhitespace()) return in->ErrorFlag();
    // In a sequence, a missing required row fails in readRow, while a missing optional one reads
    // nothing and the next row is tried at the same position.
    if (!s.permutation) {
        for (const Row& r : s.rows) {
            if (in->SkipWhitespace()) return in->ErrorFlag();
            readRow(e, r, in);
            if (in->ErrorFlag()) return in->ErrorFlag();
        }
        return in->SkipWhitespace();
    }
    // One bit per table row, so a permutation's table must not exceed 32 rows. Row 3, for
    // instance, uses the value 8.
    std::uint32_t seen = 0;
    for (;;) {
        const int i = recognise(s, in);
        // The parent's end tag ends the loop, as the slash behind its bracket begins no row name.
        // An unknown element ends it too and is then reported when Read fails to find the end tag.
        if (i < 0) break;
        const Row& r = s.rows[static_cast<std::size_t>(i)];
        // A list counts as one row, since readRow takes its adjacent items in one go; a second run
        // of them further on is a duplicate. The check also stops the loop when a row is
        // recognised again because readRow consumed nothing.
        if (seen & (1u << i)) {
            in->SetError((std::string("Duplicate element in permutation: ") + r.openText).c_str());
            return in->ErrorFlag();
        }
        seen |= 1u << i;
        readRow(e, r, in);
        if (in->SkipWhitespace()) return in->ErrorFlag();
    }
    // Runs after the loop, since in a permutation a row is known to be missing only when no more
    // follow. The first missing one in table order is reported.
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        if (s.rows[i].required && !(seen & (1u << i))) {
            in->SetError((std::string("Missing mandatory element in permutation: ") + s.rows[i].openText + " [0]").c_str());
            return in->ErrorFlag();
        }
    }
    return in->SkipWhitespace();
}

void Write(const xmlBBase& e, const Schema& s, xmlBBuffer* out, const char* openText, const char* endTag)
{
    // The caller's tags are used only when both are given, so that an element cannot open under
    // one name and close under another.
    const bool theirs = s.multiName && endTag && openText;
    out->PutText(theirs ? openText : s.openText);
    out->PutChar('>');
    e.WriteContent(out);
    out->PutText(theirs ? endTag : s.endTag);
}

// Output follows the table even if the element was read as a permutation in another order.
void WriteContent(const xmlBBase& e, const Schema& s, xmlBBuffer* out)
{
    for (const Row& r : s.rows) {
        switch (r.kind) {
        case Kind::Child:
            if (const xmlBBase* c = r.child->get(e)) {
                // The child takes the name from the row here, the counterpart of the end tag
                // passed in readChild.
                if (r.multiName) c->Write(out, r.openText, r.endTag);
                else c->Write(out);
            } else if (r.write == WriteRule::Always) {
                // A required child never set: an empty element keeps the document's order.
                out->PutText(r.startTag);
                out->PutText(r.endTag);
            }
            break;
        case Kind::WrappedList:
            // Existence, not the number of items, decides: a list that was made but holds nothing
            // still gets its wrapper, while one never made is left out.
            if (!r.list->exists(e)) break;
            out->PutText(r.startTag);
            writeItems(e, r, out);
            out->PutText(r.endTag);
            break;
        case Kind::UnwrappedList:
            if (r.list->exists(e)) writeItems(e, r, out);
            break;
        default: writeValue(e, r, out); break;
        }
    }
}

// Copies the element row by row. Without a target the schema's creator makes one, and the caller
// owns the result; with a target, that same pointer comes back.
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
    e.xmlBBase::Clone(target);   // clears the target's links
    for (const Row& r : s.rows) {
        // Copied for each row that has a flag, whatever its kind; otherwise the copy could hold
        // the value and still leave it out when written.
        if (r.flag) xmlb::member<int>(r.flag, *target) = xmlb::member<int>(r.flag, e);
        switch (r.kind) {
        case Kind::Text:
            // The string is duplicated, so source and copy own separate texts and can be changed
            // or destroyed independently.
            if (const Text& t = xmlb::member<Text>(r.value, e))
                xmlb::member<Text>(r.value, *target) = std::make_unique<std::string>(*t);
            break;
        case Kind::Number: xmlb::member<double>(r.value, *target) = xmlb::member<double>(r.value, e); break;
        case Kind::Integer:
        case Kind::Enum:
        case Kind::Truth:
        case Kind::TrueFalse: xmlb::member<int>(r.value, *target) = xmlb::member<int>(r.value, e); break;
        case Kind::Child:
            // The child's own virtual Clone makes a new element of its class, and the unique
            // pointer takes over the raw result at once. The copy is therefore deep through the
            // whole tree.
            if (const xmlBBase* c = r.child->get(e)) r.child->set(*target, std::unique_ptr<xmlBBase>(c->Clone(nullptr)));
            break;
        case Kind::WrappedList:
        case Kind::UnwrappedList: {
            const std::size_t n = r.list->count(e);
            // Items are cloned one at a time from the front, which keeps their order.
            for (std::size_t i = 0; i < n; ++i) r.list->add(*target, std::unique_ptr<xmlBBase>(r.list->at(e, i)->Clone(nullptr)));
            break;
        }
        }
    }
    return target;
}

}  // namespace orveld::SWRouting::engine
