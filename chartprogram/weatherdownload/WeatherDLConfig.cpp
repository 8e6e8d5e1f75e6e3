/*
 * Moves transport settings between a record's members and a parsed configuration document. One
 * table binds a field id, its place in the document and the layouts that know it to a member, and
 * `walk` hands each match to an action: the reader's action fills members, the writer's sets field
 * values. Reading resets the record, parses the text and keeps the document, because writing
 * changes that same tree and turns it back into text. ChartEngineVersion picks the layout, with
 * the boundary at 405. Saving without a held document parses the target file first, so that there
 * is a tree to write into.
 */
#include "chartprogram/weatherdownload/WeatherDLConfig.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/WeatherxmlAcceptor.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "platform/dcam/DcamDocuments.h"

#include <climits>
#include <functional>
#include <memory>
#include <system_error>
#include <variant>

namespace orveld {

namespace {

// The spot in the document where a row of the table applies. An id is matched only together with
// its place, so the same id in another group is left alone.
enum class Place { Top, Http, Proxy, Credentials, Mail, Smtp, Pop3, Mapi, Folder, File };
// Bit values: a row marked AB (3 = 1 | 2) passes the `layouts & layout` test for either layout, a
// row marked A or B for just that one.
enum Layouts { A = 1, B = 2, AB = 3 };
// The integers that the reader accepts for a row. It has no effect on text and bool members, nor
// on writing.
enum class Range { AboveZero, ZeroOrMore };

using Member = std::variant<std::int32_t WeatherDLConfig::*, bool WeatherDLConfig::*, std::string WeatherDLConfig::*>;

// One row of the table: which member a field feeds, and under which conditions. The type held in
// `member` also decides how the value text is converted in `read` and `write`.
struct Setting {
    const char* id;
    Place place;
    int layouts;
    Member member;
    Range range = Range::ZeroOrMore;
};

using C = WeatherDLConfig;
// Ids are compared exactly, including case. One member may have a row per layout under different
// ids: Timeout is "Timeout" at the top in layout A, but "HttpTimeout" in the HTTP group in layout
// B. A new setting needs a row here and a default in SetDefaults.
const Setting kSettings[] = {
    {"ProtocolType", Place::Top, AB, &C::ProtocolType, Range::AboveZero},
    {"Host", Place::Top, A, &C::Host, Range::AboveZero},
    {"Timeout", Place::Top, A, &C::Timeout},
    {"AttachmentSize", Place::Top, A, &C::AttachmentSize},
    {"HttpHost", Place::Http, B, &C::HttpHost},
    {"HttpTimeout", Place::Http, B, &C::Timeout},
    {"HttpAutoSendReceive", Place::Http, AB, &C::HttpAutoSendReceive},
    {"EnableBreakRecovery", Place::Http, AB, &C::EnableBreakRecovery},
    {"HttpCheckReplyInterval", Place::Http, B, &C::HttpCheckReplyInterval},
    {"HTTPProxyType", Place::Http, AB, &C::HTTPProxyType},
    {"HTTPProxyServer", Place::Proxy, AB, &C::HTTPProxyServer},
    {"HTTPProxyPort", Place::Proxy, AB, &C::HTTPProxyPort},
    {"HTTPProxyAuthType", Place::Proxy, AB, &C::HTTPProxyAuthType, Range::AboveZero},
    {"HTTPProxyUser", Place::Credentials, AB, &C::HTTPProxyUser},
    {"HTTPProxyPassword", Place::Credentials, AB, &C::HTTPProxyPassword},
    {"SmtpMailAddress", Place::Mail, B, &C::SmtpMailAddress},
    {"SmtpTimeout", Place::Mail, B, &C::SmtpTimeout},
    {"SmtpAutoSendReceive", Place::Mail, AB, &C::SmtpAutoSendReceive},
    {"POP3CheckReplyInterval", Place::Mail, AB, &C::POP3CheckReplyInterval},
    {"SmtpAttachmentSize", Place::Mail, B, &C::SmtpAttachmentSize},
    {"ReplyToAddress", Place::Smtp, AB, &C::ReplyToAddress},
    {"SMTPServerName", Place::Smtp, AB, &C::SMTPServerName},
    {"SMTPServerPort", Place::Smtp, AB, &C::SMTPServerPort},
    {"SMTPUserName", Place::Smtp, AB, &C::SMTPUserName},
    {"SMTPPassword", Place::Smtp, AB, &C::SMTPPassword},
    {"POP3ServerName", Place::Pop3, AB, &C::POP3ServerName},
    {"POP3ServerPort", Place::Pop3, AB, &C::POP3ServerPort},
    {"POP3UserName", Place::Pop3, AB, &C::POP3UserName},
    {"POP3Password", Place::Pop3, AB, &C::POP3Password},
    {"MapiMailAddress", Place::Mapi, B, &C::MapiMailAddress},
    {"MapiAttachmentSize", Place::Mapi, B, &C::MapiAttachmentSize},
    {"MapiCheckReplyInterval", Place::Mapi, B, &C::MapiCheckReplyInterval},
    {"SendPath", Place::Folder, AB, &C::SendPath},
    {"ReceivePath", Place::Folder, AB, &C::ReceivePath},
    {"FldRmAftDwnld", Place::Folder, A, &C::FldRmAftDwnld},
    {"FolderAttachmentSize", Place::Folder, B, &C::FolderAttachmentSize},
    {"FileRmAftDwnld", Place::File, A, &C::FileRmAftDwnld},
    {"FileAttachmentSize", Place::File, B, &C::FileAttachmentSize},
};

// What a walk does with one field of a known place: the reader takes its value, the writer sets it.
using FieldAction = std::function<void(Weather_Cfg_Field&, const Setting&)>;


// Offers each field of the document or of a group to the table. Fields without a matching row are
// passed over, which leaves their content as it was parsed.
template <class Owner>
void visitList(const Owner& owner, Place place, int layout, const FieldAction& action)
{
    for (int i = 0; i < owner.FieldCount(); ++i) {
        Weather_Cfg_Field* f = owner.GetField(i);
        if (f == nullptr || !f->ID) continue;
        for (const Setting& s : kSettings)
            if (s.place == place && (s.layouts & layout) != 0 && *f->ID == s.id) action(*f, s);
    }
}

// Unlike visitList, this looks at field 0 alone; a known id further down in the group is neither
// read nor written.
void visitFirstField(const Weather_Cfg_Group& g, Place place, int layout, const FieldAction& action)
{
    Weather_Cfg_Field* f = g.GetField(0);
    if (g.FieldCount() == 0 || f == nullptr || !f->ID) return;
    for (const Setting& s : kSettings)
        if (s.place == place && (s.layouts & layout) != 0 && *f->ID == s.id) action(*f, s);
}

// Null and groups without an id give false, so callers can pass the result of a lookup straight
// in.
bool idIs(const Weather_Cfg_Group* g, const char* id) { return g != nullptr && g->ID && *g->ID == id; }

// The document's places as both layouts lay them out: the same walk for reading and for writing.
void walk(const Weather_Cfg_Main& doc, bool layoutB, const FieldAction& action)
{
    const int layout = layoutB ? B : A;
    visitList(doc, Place::Top, layout, action);
    for (int i = 0; i < doc.GroupCount(); ++i) {
        const Weather_Cfg_Group* g = doc.GetGroup(i);
        if (g == nullptr || !g->ID) continue;
        const std::string& id = *g->ID;
        if (id == "HTTPGroup") {
            visitList(*g, Place::Http, layout, action);
            // The proxy group counts only as the first subgroup, and the credentials only as the
            // first subgroup of the proxy. firstGroup keeps to the same rule when it adds them.
            const Weather_Cfg_Group* proxy = g->GroupCount() > 0 ? g->GetGroup(0) : nullptr;
            if (!idIs(proxy, "HTTPProxy")) continue;
            visitList(*proxy, Place::Proxy, layout, action);
            const Weather_Cfg_Group* credentials = proxy->GroupCount() > 0 ? proxy->GetGroup(0) : nullptr;
            if (idIs(credentials, "HTTPProxyCredentials")) visitList(*credentials, Place::Credentials, layout, action);
        } else if (id == (layoutB ? "SMTPPOP3Group" : "MAIL")) {
            visitList(*g, Place::Mail, layout, action);
            // SMTP and POP3 are found by id at whatever position they have among the subgroups,
            // unlike the proxy group above.
            for (int k = 0; k < g->GroupCount(); ++k) {
                const Weather_Cfg_Group* n = g->GetGroup(k);
                if (idIs(n, "SMTP")) visitList(*n, Place::Smtp, layout, action);
                else if (idIs(n, "POP3")) visitList(*n, Place::Pop3, layout, action);
            }
        } else if (layoutB && id == "MAPIGroup") {
            visitList(*g, Place::Mapi, layout, action);
        } else if (id == (layoutB ? "FOLDERGroup" : "Folder")) {
            visitList(*g, Place::Folder, layout, action);
        } else if (id == (layoutB ? "FILEGroup" : "File")) {
            visitFirstField(*g, Place::File, layout, action);
        }
    }
}

Weather_Cfg_Field* fieldOf(const Weather_Cfg_Group& g, const char* id)
{
    for (int i = 0; i < g.FieldCount(); ++i)
        if (Weather_Cfg_Field* f = g.GetField(i); f != nullptr && f->ID && *f->ID == id) return f;
    return nullptr;
}

void addField(Weather_Cfg_Group& g, const char* id, const char* caption, const char* type)
{
    // An existing field stays as it is, with its caption and type, so repeated writes do not add
    // duplicates.
    if (fieldOf(g, id) != nullptr) return;
    auto f = std::make_unique<Weather_Cfg_Field>();
    f->SetID(id);
    f->SetCaption(caption);
    f->SetType(type);
    g.AddField(std::move(f));
}

// The group that the walk reads as `id` below `parent` (its first group), made when the parent has none.
Weather_Cfg_Group* firstGroup(Weather_Cfg_Group& parent, const char* id, const char* caption, const char* filter)
{
    // When another group already holds the first position, the result is null: a group appended
    // behind it would not be reached by `walk`, so its values would not be written.
    if (parent.GroupCount() > 0) return idIs(parent.GetGroup(0), id) ? parent.GetGroup(0) : nullptr;
    auto g = std::make_unique<Weather_Cfg_Group>();
    g->SetID(id);
    g->SetCaption(caption);
    g->SetFilter(filter);
    parent.AddGroup(std::move(g));
    return parent.GetGroup(0);
}

// A set proxy needs its place in the document: one without it (written by an older or shorter template)
// dropped the typed server, port and login without a word, and the download then went to "proxy :3128".
void addProxyPlace(Weather_Cfg_Main& doc, bool withLogin)
{
    for (int i = 0; i < doc.GroupCount(); ++i) {
        Weather_Cfg_Group* http = doc.GetGroup(i);
        if (!idIs(http, "HTTPGroup")) continue;
        Weather_Cfg_Group* proxy = firstGroup(*http, "HTTPProxy", "Proxy", "3");
        // Another group is in the proxy's position, so nothing is added and the document stays as
        // it was.
        if (proxy == nullptr) return;
        addField(*proxy, "HTTPProxyServer", "Server", "string");
        addField(*proxy, "HTTPProxyPort", "Port", "int");
        addField(*proxy, "HTTPProxyAuthType", "Login", "int");
        if (!withLogin) return;
        if (Weather_Cfg_Group* login = firstGroup(*proxy, "HTTPProxyCredentials", "Credentials", "1")) {
            addField(*login, "HTTPProxyUser", "User", "string");
            addField(*login, "HTTPProxyPassword", "Password", "password");
        }
        return;
    }
}

// One tag a line: no CR LF between tags, a field without items as an empty-element tag, CR LF after
// every '>' (attribute values hold '>' only escaped).
std::string layOut(std::string_view written)
{
    std::string text;
    text.reserve(written.size() + written.size() / 8);
    // The flag flips at each double quote, so it is true between the opening and the closing quote
    // of an attribute.
    bool inValue = false;   // a line break inside a value (a password may hold one) stays
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '"') inValue = !inValue;
        if (!inValue && written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n') {
            ++i;
            continue;
        }
        text += written[i];
    }
    // This pass needs the first one done: a field written as start tag, CR LF, end tag has only
    // now become "></field>" without a gap.
    std::string shortened;
    shortened.reserve(text.size());
    static constexpr std::string_view kEmptyField = "></field>";
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, kEmptyField.size(), kEmptyField) == 0) {
            // Only a field's own start tag can stand right before its end tag.
            const std::size_t open = shortened.rfind('<');
            // The 7 is the length of "<field ". For `<field ID="a"></field>` the last '<' copied
            // so far opens the field's own tag, so the result is `<field ID="a"/>`. After a
            // child's tag the last '<' belongs to that child, and the end tag stays.
            if (open != std::string::npos && shortened.compare(open, 7, "<field ") == 0) {
                shortened += "/>";
                i += kEmptyField.size();
                continue;
            }
        }
        shortened += text[i++];
    }
    std::string out;
    out.reserve(shortened.size() + shortened.size() / 16);
    for (char c : shortened) {
        out += c;
        if (c == '>') out += "\r\n";
    }
    return out;
}

}  // namespace

// Returns -1 for text that is not a number as well as for a true -1. The reader can live with
// that, since both of its ranges refuse negative values and the setting then keeps its default.
std::int32_t ConfigInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing is left after the blanks, sign and prefix, as with "", "-" or "0x".
    if (i == text.size()) return -1;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        // One foreign character spoils the whole text, a trailing blank included: "12 " gives -1,
        // not 12.
        if (d < 0) return -1;
        v = v * base + d;
        // Checked after each digit, so `v` is at most 0xFFFFFFFF before the next multiplication
        // and cannot overflow a long long, however long the text is.
        if (v > 0xFFFFFFFFLL) return -1;
    }
    if (negative) v = -v;
    // For example "$FFFFFFFE" is 4294967294 here, and less 4294967296 gives -2. With a minus sign
    // the value is not wrapped.
    if (base == 16 && !negative && v > INT_MAX) v -= 0x100000000LL;   // hex fills the 32 bits
    // Catches decimals that passed the loop's wider limit, such as 3000000000.
    if (v < INT_MIN || v > INT_MAX) return -1;
    return static_cast<std::int32_t>(v);
}

// Apart from Loaded, the plain members have no initial value in the class, so they are set here.
WeatherDLConfig::WeatherDLConfig() { SetDefaults(); }

// Defined here because the header only declares Weather_Cfg_Main, and the unique_ptr needs the
// complete type to delete the document.
WeatherDLConfig::~WeatherDLConfig() = default;

// `read` calls this before it walks the document, so a field that is absent, has no value or is
// out of range ends up with the value given here.
void WeatherDLConfig::SetDefaults()
{
    ProtocolType = 1;
    Host = 1;
    Timeout = 30;
    AttachmentSize = 1000;
    HttpAutoSendReceive = true;
    EnableBreakRecovery = true;
    HTTPProxyType = 0;
    HTTPProxyServer.clear();
    HTTPProxyPort = 3128;
    HTTPProxyAuthType = 2;
    HTTPProxyUser.clear();
    HTTPProxyPassword.clear();
    SmtpAutoSendReceive = true;
    POP3CheckReplyInterval = 5;
    ReplyToAddress.clear();
    SMTPServerName.clear();
    SMTPServerPort = 25;
    SMTPUserName.clear();
    SMTPPassword.clear();
    POP3ServerName.clear();
    POP3ServerPort = 110;
    POP3UserName.clear();
    POP3Password.clear();
    SendPath.clear();
    ReceivePath.clear();
    FldRmAftDwnld = true;
    FileRmAftDwnld = true;
    HttpHost = dcam::kDefaultHttpHost;
    HttpCheckReplyInterval = 20;
    SmtpMailAddress = kDefaultOrderAddress;
    SmtpTimeout = 30;
    SmtpAttachmentSize = 1000;
    MapiMailAddress = kDefaultOrderAddress;
    MapiAttachmentSize = 1000;
    MapiCheckReplyInterval = 5;
    FolderAttachmentSize = 1000;
    FileAttachmentSize = 1000;
    Loaded = false;
    // The readers free a held document before they call this.
    Document.reset();
}

// The parsing is handed over as a callback, so text from a file passes the same choice of layout
// as text given to ReadXml directly.
bool WeatherDLConfig::LoadFile(const std::filesystem::path& path)
{
    return LoadWeatherDocument(path, Loaded, [this](const std::string& text) { return ReadXml(text); });
}

// Version 404 reads layout A, 405 reads layout B. ToXml uses the same boundary, so a document is
// written in the layout it was read in.
bool WeatherDLConfig::ReadXml(const std::string& text)
{
    return ChartEngineVersion < 405 ? ReadXmlBefore405(text) : ReadXml405(text);
}

bool WeatherDLConfig::ReadXmlBefore405(const std::string& text) { return read(text, false); }

bool WeatherDLConfig::ReadXml405(const std::string& text) { return read(text, true); }

bool WeatherDLConfig::read(const std::string& text, bool layoutB)
{
    // An empty text is refused before anything is reset: settings, document and Loaded stay as
    // they were.
    if (text.empty()) return false;
    try {
        Loaded = false;
        Document.reset();
        SetDefaults();
        xmlBStringContext in;
        in.AppendText(text);
        Document = TheWeatherxmlAcceptor.AcceptSaved_Configuration(&in);
        if (!Document) return false;
        walk(*Document, layoutB, [this](Weather_Cfg_Field& f, const Setting& s) {
            // A field without a value keeps the default. An empty value is different: it does
            // clear a text member.
            if (!f.value) return;
            const std::string& v = *f.value;
            if (auto* m = std::get_if<std::int32_t C::*>(&s.member)) {
                const std::int32_t n = ConfigInteger(v);
                // "abc" as HTTPProxyPort becomes -1 and leaves 3128 in place. A "0" is accepted
                // for Timeout, but not for ProtocolType, which then stays 1.
                if (s.range == Range::AboveZero ? n > 0 : n >= 0) this->*(*m) = n;
            } else if (auto* b = std::get_if<bool C::*>(&s.member)) {
                // Exactly "true" counts; "True" and "1" switch the setting off, even where the
                // default is on.
                this->*(*b) = v == "true";
            } else {
                this->*std::get<std::string C::*>(s.member) = v;
            }
        });
        // Set last, so Loaded is true only after the complete walk.
        Loaded = true;
        return true;
    } catch (...) {
        Loaded = false;
        return false;
    }
}

bool WeatherDLConfig::ToXml(std::string& out) { return ChartEngineVersion < 405 ? ToXml42(out) : ToXml45(out); }

bool WeatherDLConfig::ToXml42(std::string& out) { return write(out, false); }

bool WeatherDLConfig::ToXml45(std::string& out) { return write(out, true); }

// Settings reach the text only through fields that the document has. Apart from the proxy's place,
// a setting without a field is left out of the result.
bool WeatherDLConfig::write(std::string& out, bool layoutB)
{
    if (!Document) return false;
    try {
        Document->SetHeader(layoutB ? std::string() : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\n"));
        // Must come before the walk, which then fills the new fields with the settings. The login
        // fields are added only for HTTPProxyAuthType 1; the default is 2.
        if (HTTPProxyType == 3) addProxyPlace(*Document, HTTPProxyAuthType == 1);
        walk(*Document, layoutB, [this](Weather_Cfg_Field& f, const Setting& s) {
            if (auto* m = std::get_if<std::int32_t C::*>(&s.member)) f.SetValue(std::to_string(this->*(*m)));
            else if (auto* b = std::get_if<bool C::*>(&s.member)) f.SetValue(this->*(*b) ? "true" : "false");
            else f.SetValue(this->*std::get<std::string C::*>(s.member));
        });
        xmlBStringBuffer buffer;
        Document->Write(&buffer);
        out = layOut(buffer.View());
        return true;
    } catch (...) {
        return false;
    }
}

// Without a held document the file is parsed just for its structure. Its values are not taken
// over, so the settings of this record replace them in the fields that `walk` reaches.
bool WeatherDLConfig::SaveToFile(const std::filesystem::path& path)
{
    try {
        if (!Document) {
            std::string text;
            if (!LoadUnicodeTextFile(path, text)) return false;
            xmlBStringContext in;
            in.AppendText(text);
            Document = TheWeatherxmlAcceptor.AcceptSaved_Configuration(&in);
            if (!Document) return false;
        }
        std::string text;
        // The complete text is built before the file is written, so a failure here leaves the file
        // untouched.
        if (!ToXml(text)) return false;
        return SaveUnicodeTextFile(path, text, true);
    } catch (...) {
        return false;
    }
}

}  // namespace orveld
