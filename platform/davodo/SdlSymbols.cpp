/*
 * Opens file-backed and temporary resources, reads XML out of streams, and turns textual symbol
 * sets and symbol commands into drawings. A resource hands out a stream, and the stream's whole
 * text feeds either the XML reader or the symbol set parser. Registering a set gives it and its
 * symbols numeric ids; a command is then parsed, matched to the symbol's declared parameters,
 * serialized, built into a visual object and drawn. A catalogue shares one mutex-guarded state
 * with the palette managers and symbolizers it creates, so colour changes and new registrations
 * reach them too. A set must be registered before its commands resolve or its palettes can be
 * selected.
 */
#include "platform/davodo/SdlSymbols.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include <cmath>

#include <QString>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/davodo/detail/QtDrawing.h"

namespace orveld::sdk {

namespace fs = std::filesystem;

namespace {

// Reads a whole file by path. The file is opened anew in each ReadAll, so a repeated call starts
// at the beginning and sees the contents of that moment, and a file deleted in between gives
// kSdkNotFound.
class FileStream final : public SdkSingleInterfaceComponent<base::ISDKStream> {
public:
    explicit FileStream(fs::path path) : SdkSingleInterfaceComponent("ISDKStream"), m_path(std::move(path)) {}
    SDKResult ReadAll(std::string& out) override
    {
        out.clear();
        std::ifstream in(m_path, std::ios::binary);
        if (!in) return kSdkNotFound;
        char buffer[8192];
        // The last read falls short and sets the stream's fail state, yet gcount still tells how
        // many bytes arrived. The append therefore has to come before the loop condition is tested
        // again, or the tail of the file would be lost.
        while (in) {
            in.read(buffer, sizeof buffer);
            out.append(buffer, static_cast<std::size_t>(in.gcount()));
            // Checked after every block, so an oversized file is given up at most one buffer past
            // the limit instead of being loaded in full. The partial text is dropped along with
            // the error.
            if (out.size() > kPortrayalFileMaxSize) {
                out.clear();
                return kSdkWrongFormat;
            }
        }
        return kSdkOk;
    }

private:
    fs::path m_path;
};

// Writes into a temporary resource's file.
class WriteStream final : public SdkSingleInterfaceComponent<base::ISDKStream> {
public:
    // Takes ownership of the descriptor, which the destructor closes; the caller must not close it
    // as well.
    explicit WriteStream(int fd) : SdkSingleInterfaceComponent("ISDKStream"), m_fd(fd) {}
    ~WriteStream() override { ::close(m_fd); }
    SDKResult ReadAll(std::string& out) override
    {
        out.clear();
        return kSdkNotImplemented;
    }
    // The count works both ways: it comes in as the number of bytes to write and goes out as the
    // number written, also when the call fails part way. A null buffer is accepted only with a
    // count of zero, which succeeds without writing.
    SDKResult Write(const void* data, std::uint64_t* count, std::int32_t) override
    {
        if (!count || (!data && *count > 0)) return kSdkWrongArgument;
        const auto* p = static_cast<const char*>(data);
        std::uint64_t done = 0;
        while (done < *count) {
            // One call passes at most 1 MiB (1u << 20), and a short write just moves the offset
            // on. For 2.5 MiB this means at least three calls: 1, 1 and 0.5 MiB.
            const ssize_t n = ::write(m_fd, p + done, static_cast<std::size_t>(std::min<std::uint64_t>(*count - done, 1u << 20)));
            // A signal that interrupts the call before it wrote anything is no failure; the same
            // range is tried again.
            if (n < 0 && errno == EINTR) continue;
            // A result of zero also ends the loop, since retrying without progress could spin
            // forever.
            if (n <= 0) {
                *count = done;
                return kSdkCannotPerform;
            }
            done += static_cast<std::uint64_t>(n);
        }
        *count = done;
        return kSdkOk;
    }

private:
    int m_fd;
};

// Answers from the path text alone; the file system is not consulted, so the file need not exist.
class ResourceInfo final : public SdkSingleInterfaceComponent<base::ISDKResourceInfo> {
public:
    explicit ResourceInfo(std::wstring path) : SdkSingleInterfaceComponent("ISDKResourceInfo"), m_path(std::move(path)) {}
    SDKResult GetFolderPath(std::wstring& out) override
    {
        const std::size_t slash = m_path.find_last_of(L'/');
        // "a/b.xml" gives "a", while a bare "b.xml" has no slash and gives "." for the current
        // folder.
        out = slash == std::wstring::npos ? std::wstring(L".") : m_path.substr(0, slash);
        return kSdkOk;
    }
    SDKResult GetPath(std::wstring& out) override
    {
        out = m_path;
        return kSdkOk;
    }

private:
    std::wstring m_path;
};

// A resource over an ordinary file that is read but not written through it. Making one checks
// nothing; a missing file shows up when a stream is opened.
class FileResource final : public SdkSingleInterfaceComponent<base::ISDKResource> {
public:
    explicit FileResource(std::wstring path) : SdkSingleInterfaceComponent("ISDKResource"), m_path(std::move(path)) {}
    SDKResult OpenStream(std::int32_t mode, std::int32_t, base::ISDKStream** out) override
    {
        if (!out) return kSdkWrongArgument;
        *out = nullptr;
        // Mode 2 opens a temporary resource for writing. Here it is a known mode that is not
        // offered, hence a different code from that for an unknown mode.
        if (mode == 2) return kSdkNotImplemented;
        if (mode != 1) return kSdkWrongArgument;
        std::error_code ec;
        const fs::path p(NarrowString(m_path));
        // The overload with an error code does not throw; a path that cannot be examined counts as
        // not regular and so as not found. Folders are turned away here too.
        if (!fs::is_regular_file(p, ec)) return kSdkNotFound;
        return HandOutComponent<base::ISDKStream>(new FileStream(p), out);
    }
    SDKResult GetResourceInfo(base::ISDKResourceInfo** out) override
    {
        if (!out) return kSdkWrongArgument;
        return HandOutComponent<base::ISDKResourceInfo>(new ResourceInfo(m_path), out);
    }

private:
    std::wstring m_path;
};

// The process's private folder of temporary resources, made on first use and removed at exit when empty.
struct TemporaryFolder {
    std::mutex lock;
    fs::path made;       // guarded by lock
    fs::path override;   // guarded by lock; tests
    // Also used under lock. It numbers the temporary files, so that two resources of the same name
    // get different paths.
    std::uint64_t next = 0;
    ~TemporaryFolder()
    {
        std::error_code ec;
        // Removing a folder that still holds files fails, and the error is ignored, so remaining
        // temporary files stay on disk together with the folder.
        if (!made.empty()) fs::remove(made, ec);
    }
};
// The local static is built on the first call and destroyed at process exit, which is when the
// folder is removed. C++ makes the construction itself thread-safe; the members still need the
// lock.
TemporaryFolder& temporaryFolder()
{
    static TemporaryFolder folder;
    return folder;
}

// A temporary file that lives as long as the resource.
class TemporaryResource final : public SdkSingleInterfaceComponent<base::ISDKResource> {
public:
    explicit TemporaryResource(fs::path path) : SdkSingleInterfaceComponent("ISDKResource"), m_path(std::move(path)) {}
    ~TemporaryResource() override
    {
        std::error_code ec;
        // Deletes the file with the resource. Read streams keep just the path, so a ReadAll after
        // this point no longer finds the file; the resource has to outlive its readers.
        fs::remove(m_path, ec);
    }
    SDKResult OpenStream(std::int32_t mode, std::int32_t, base::ISDKStream** out) override
    {
        if (!out) return kSdkWrongArgument;
        *out = nullptr;
        if (mode == 1) return HandOutComponent<base::ISDKStream>(new FileStream(m_path), out);
        if (mode != 2) return kSdkWrongArgument;
        // O_TRUNC empties the file each time it is opened for writing, so a second write stream
        // replaces the earlier contents. Without O_CREAT the file must still exist, and O_NOFOLLOW
        // refuses a symbolic link put in its place.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return kSdkCannotPerform;
        return HandOutComponent<base::ISDKStream>(new WriteStream(fd), out);
    }
    SDKResult GetResourceInfo(base::ISDKResourceInfo** out) override
    {
        if (!out) return kSdkWrongArgument;
        return HandOutComponent<base::ISDKResourceInfo>(new ResourceInfo(WidenString(m_path.string())), out);
    }

private:
    fs::path m_path;
};

// Creates an empty file in the process's private folder, or in the override folder, and wraps it
// in a resource that deletes it later. The lock is held throughout, since the folder path and the
// running number are shared by all callers.
SDKResult makeTemporaryResource(const std::wstring& name, base::ISDKResource** out)
{
    // The name becomes part of a file name, so it may not lead out of the folder. A NUL is refused
    // because c_str() would end the path there.
    if (name.find(L'/') != std::wstring::npos || name.find(L"..") != std::wstring::npos || name.find(L'\0') != std::wstring::npos)
        return kSdkWrongArgument;
    TemporaryFolder& t = temporaryFolder();
    std::lock_guard guard(t.lock);
    fs::path folder = t.override;
    if (folder.empty()) {
        if (t.made.empty()) {
            std::error_code ec;
            fs::path base = fs::temp_directory_path(ec);
            if (ec) base = "/tmp";
            // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
            // afterwards the same string holds the real folder name.
            std::string pattern = (base / "orveld-sdk-XXXXXX").string();
            // mkdtemp makes the folder 0700: no other user can place or swap files in it.
            if (!::mkdtemp(pattern.data())) return kSdkCannotPerform;
            // Stored only after mkdtemp succeeded, so a failed attempt leaves the field empty and
            // the next call tries again.
            t.made = pattern;
        }
        folder = t.made;
    }
    const std::string stem = NarrowString(name);
    // Each attempt takes a new number, so a name that is already taken is skipped: "icon" in
    // process 123 tries "icon-123-0", then "icon-123-1". After 100 taken names the call gives up.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path path = folder / (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(t.next++));
        // O_EXCL makes creation fail if anything exists at the path, so the resource never adopts,
        // and later deletes, a file it did not create. Mode 0600 limits access to the owner.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return HandOutComponent<base::ISDKResource>(new TemporaryResource(path), out);
        }
        // Only a name collision is worth another number; other errors, such as a missing folder,
        // would come back on each attempt.
        if (errno != EEXIST) return kSdkCannotPerform;
    }
    return kSdkCannotPerform;
}

// The parsed document, shared by its nodes.
struct XmlDocument {
    xmlDocPtr doc = nullptr;
    // Also runs for a document that failed to parse; xmlFreeDoc accepts null.
    ~XmlDocument() { xmlFreeDoc(doc); }
};

// One element of a parsed document, or the document itself at the top. The raw node pointer
// belongs to the libxml2 tree, and the shared pointer beside it keeps that tree alive for as long
// as any of its nodes is held, in whatever order they are released.
class XmlNode final : public SdkSingleInterfaceComponent<base::ISDKXMLNode> {
public:
    XmlNode(std::shared_ptr<XmlDocument> doc, xmlNodePtr node) : SdkSingleInterfaceComponent("ISDKXMLNode"), m_doc(std::move(doc)), m_node(node) {}
    SDKResult GetChild(std::string_view name, base::ISDKXMLNode** out) override
    {
        if (!out) return kSdkWrongArgument;
        *out = nullptr;
        // Looks at direct children only and returns the first element of that name, so later
        // siblings with the same name are not reached. Text and comment nodes between the elements
        // are skipped by the type test.
        for (xmlNodePtr c = m_node->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && c->name && std::string_view(reinterpret_cast<const char*>(c->name)) == name)
                return HandOutComponent<base::ISDKXMLNode>(new XmlNode(m_doc, c), out);
        }
        return kSdkNotFound;
    }
    SDKResult GetText(std::wstring& out) override
    {
        out.clear();
        // Gathers the text of the node and of everything below it into a new buffer that the
        // caller owns, which is why it is copied and then released with xmlFree. Null is treated
        // as empty text, not as an error.
        xmlChar* text = xmlNodeGetContent(m_node);
        if (!text) return kSdkOk;
        const std::string utf8(reinterpret_cast<const char*>(text));
        xmlFree(text);
        // Paths are ASCII in practice; other bytes keep the SDK's byte-wise widening.
        out = WidenString(utf8);
        return kSdkOk;
    }

private:
    std::shared_ptr<XmlDocument> m_doc;
    xmlNodePtr m_node;
};

// Returns a copy without leading and trailing whitespace; text of nothing but whitespace becomes
// empty. The casts to unsigned char are needed because isspace is undefined for negative values,
// which plain char can hold for non-ASCII bytes.
std::string trim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// The common rule for identifiers: 1 to 64 letters, digits, underscores or hyphens. Other code
// relies on what it excludes: a dot separates set from symbol, a leading "#" marks a numbered
// parameter, and a line break ends a serialized key. Widening the rule would make those forms
// ambiguous.
bool isName(std::string_view s)
{
    return !s.empty() && s.size() <= 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

// Splits at runs of whitespace, so no word is empty; blank input gives an empty list, and callers
// must check the size before taking the first word.
std::vector<std::string> words(std::string_view s)
{
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

// For "file-system" the last text is a path; for "file-system-temporary" it is a name used as the
// start of the new file's name. The two numbers are ignored. A missing file is not reported here
// but on opening its stream.
SDKResult SDKGetResource(const std::wstring& kind, const std::wstring& entity, const std::wstring& path, std::int32_t, std::int32_t,
                         base::ISDKResource** out)
{
    if (!out) return kSdkWrongArgument;
    *out = nullptr;
    if (entity != L"entity" || path.empty()) return kSdkWrongArgument;
    if (kind == L"file-system-temporary") return makeTemporaryResource(path, out);
    if (kind != L"file-system") return kSdkWrongArgument;
    return HandOutComponent<base::ISDKResource>(new FileResource(path), out);
}

// Affects resources made from now on; those that exist keep their paths. The override folder is
// neither created nor removed by this code, so it must exist beforehand.
void setTemporaryResourceFolderForTesting(const std::wstring& folder)
{
    TemporaryFolder& t = temporaryFolder();
    std::lock_guard guard(t.lock);
    t.override = NarrowString(folder);
}

// Reads the whole stream, parses it and returns a node from which GetChild descends. A failed read
// passes on the stream's own code, while text that does not parse gives kSdkWrongFormat.
SDKResult SDKCreateResourceReader(base::ISDKStream* stream, std::int32_t kind, ISDKComponent** out)
{
    if (!out) return kSdkWrongArgument;
    *out = nullptr;
    if (!stream || kind != 1) return kSdkWrongArgument;
    std::string text;
    if (const SDKResult r = stream->ReadAll(text); r != kSdkOk) return r;
    // The holder exists before the parse, so each early return below frees whatever document was
    // made.
    auto doc = std::make_shared<XmlDocument>();
    // No network, no entity substitution, no DTD loading; errors are not printed.
    doc->doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "portrayal.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc->doc) return kSdkWrongFormat;
    xmlNodePtr root = xmlDocGetRootElement(doc->doc);
    if (!root) return kSdkWrongFormat;
    // The reader's top node holds the document element as its child.
    xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc->doc);
    // libxml2 gives documents and nodes the same leading fields, so the document can be walked as
    // a node: GetChild on it finds the document element by name. Fields beyond that common part
    // must not be read through this pointer.
    auto* node = new XmlNode(doc, top);
    node->AddRef();
    *out = static_cast<base::ISDKXMLNode*>(node);
    return kSdkOk;
}

namespace vis::sdl {

// Parses "key = value" lines; blank lines and those starting with "#" are skipped. Parsing is all
// or nothing: the first bad line empties the result and puts its number, counted from 1, in the
// error text. The error pointer may be null.
bool ParsePsc(std::string_view text, SymbolSetDefinition& out, std::string* error)
{
    out = {};
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        out = {};
        return false;
    };
    if (text.size() > kPortrayalFileMaxSize) return fail("too large");
    std::size_t pos = 0, lineNo = 0;
    // Shared by "symbol" and "script" lines, so a name may occur once across both kinds.
    std::set<std::string> names;
    while (pos <= text.size()) {
        // Without a further line break the line runs to the end of the text, and the end tests
        // below stop the loop. The trim also drops the carriage return of a CRLF line.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        // Splits at the first "=", so a value may contain more of them.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("line " + std::to_string(lineNo) + ": no key");
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "name") {
            // The second condition refuses a repeated name line.
            if (!isName(value) || !out.name.empty()) return fail("line " + std::to_string(lineNo) + ": bad name");
            out.name = value;
        } else if (key == "symbol" || key == "script") {
            auto w = words(value);
            if (w.empty() || !isName(w[0]) || !names.insert(w[0]).second) return fail("line " + std::to_string(lineNo) + ": bad symbol");
            SymbolDefinition d;
            d.name = w[0];
            if (key == "symbol") {
                // The order of the names matters: it decides which parameter a positional value or
                // a numeric parameter id refers to.
                for (std::size_t i = 1; i < w.size(); ++i) {
                    if (!isName(w[i])) return fail("line " + std::to_string(lineNo) + ": bad parameter");
                    d.parameters.push_back(w[i]);
                }
            } else {
                // The value is already trimmed, so the name sits at its very start and the rest is
                // the script. Such a symbol declares no parameters, and resolving a command that
                // passes it any is refused.
                d.script = trim(value.substr(w[0].size()));
                if (d.script.empty()) return fail("line " + std::to_string(lineNo) + ": empty script");
            }
            out.symbols.push_back(std::move(d));
        } else if (key == "colour") {
            auto w = words(value);
            if (w.size() != 3 || !isName(w[0]) || !isName(w[1]) || w[2].size() != 8 ||
                !std::all_of(w[2].begin(), w[2].end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
                return fail("line " + std::to_string(lineNo) + ": bad colour");
            // Eight hexadecimal digits fit 32 bits exactly and were checked above, so stoul cannot
            // throw. "day ROAD FF112233" stores 0xFF112233 under palette "day", token "ROAD"; a
            // later line for the same pair replaces it.
            out.palettes[w[0]][w[1]] = static_cast<std::uint32_t>(std::stoul(w[2], nullptr, 16));
        } else if (key == "font") {
            auto w = words(value);
            char* end = nullptr;
            const double points = w.size() >= 3 ? std::strtod(w[1].c_str(), &end) : 0;
            // The size must be a number to its last character, so "12pt" is refused. Writing the
            // range as a negated condition also turns away NaN, for which each comparison is
            // false.
            if (w.size() < 3 || !isName(w[0]) || !end || *end || !(points > 0 && points <= 200))
                return fail("line " + std::to_string(lineNo) + ": bad font");
            const std::size_t at = value.find(w[2], value.find(w[1]) + w[1].size());
            out.fonts[w[0]] = {points, trim(value.substr(at))};
        } else {
            return fail("line " + std::to_string(lineNo) + ": unknown key " + key);
        }
        if (end == text.size()) break;
    }
    // The name is the key under which the catalogue files the set, so a text without one is
    // unusable.
    if (out.name.empty()) return fail("no name");
    return true;
}

namespace {

// "SDL(<set>.<SYMBOL>;<NAME>:<name>="<value>";...)"
bool parseDrawingForm(const std::string& t, SdlCommand& out)
{
    if (t.size() < 5 || t.back() != ')') return false;
    // Drops the four characters "SDL(" and the closing parenthesis. The size test above ensures
    // that both fit without overlapping.
    const std::string body = t.substr(4, t.size() - 5);
    std::vector<std::string> items;
    std::string cur;
    bool quoted = false;
    for (const char c : body) {
        if (c == '"') quoted = !quoted;
        // Semicolons inside double quotes belong to the value. The quotes stay in the item,
        // because the check further down looks for them.
        if (c == ';' && !quoted) {
            items.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (quoted) return false;
    items.push_back(cur);
    const std::string& id = items.front();
    const std::size_t dot = id.find('.');
    if (dot == std::string::npos) return false;
    out.symbol = {id.substr(0, dot), id.substr(dot + 1)};
    if (!isName(out.symbol.set) || !isName(out.symbol.name)) return false;
    for (std::size_t i = 1; i < items.size(); ++i) {
        const std::string& item = items[i];
        const std::size_t colon = item.find(':');
        // Searches from the colon on, so an "=" ahead of it is not mistaken for the separator.
        const std::size_t eq = item.find('=', colon == std::string::npos ? 0 : colon);
        // After "=" there must be room for two quotes, hence eq + 3. For N:x="v" the "=" is at 3
        // and the size is 7, so the value is one character (7 - 3 - 3) from position 5; N:x=""
        // just passes with an empty value.
        if (colon == std::string::npos || eq == std::string::npos || item.size() < eq + 3 || item[eq + 1] != '"' || item.back() != '"')
            return false;
        const std::string name = item.substr(0, colon);
        // The part between colon and "=" must be well formed but is not stored; the parameter is
        // filed under the name before the colon. A repeated name fails the command.
        if (!isName(name) || !isName(item.substr(colon + 1, eq - colon - 1))) return false;
        if (!out.parameters.emplace(name, item.substr(eq + 2, item.size() - eq - 3)).second) return false;
    }
    return true;
}

}  // namespace

// Accepts the drawing form "SDL(...)" and the call form "road.SHIELD(12)", whose parentheses may
// be left out. Only the syntax is checked; whether set, symbol and parameters exist is decided by
// CatalogState::resolve.
bool ParseSdlCommand(std::string_view text, SdlCommand& out)
{
    out = {};
    const std::string t = trim(text);
    if (t.rfind("SDL(", 0) == 0) {
        if (parseDrawingForm(t, out)) return true;
        out = {};
        return false;
    }
    const std::size_t dot = t.find('.');
    if (dot == std::string::npos) return false;
    const std::size_t open = t.find('(');
    // A dot that first appears among the arguments does not separate set from symbol.
    if (open != std::string::npos && open < dot) return false;
    out.symbol.set = t.substr(0, dot);
    // In "road.SHIELD(12)" the dot is at 4 and the parenthesis at 11, so the name is 11 - 4 - 1 =
    // 6 characters long. A space before the parenthesis would become part of the name and fail
    // isName.
    out.symbol.name = t.substr(dot + 1, (open == std::string::npos ? t.size() : open) - dot - 1);
    if (!isName(out.symbol.set) || !isName(out.symbol.name)) return false;
    if (open == std::string::npos) return true;
    if (t.back() != ')') return false;
    const std::string_view args(t.data() + open + 1, t.size() - open - 2);
    // Parameters split at commas outside quotes.
    std::vector<std::string> items;
    std::string cur;
    // The second flag remembers that the current item had quotes, even after they closed. Such an
    // item is not trimmed, and it counts even when it is empty.
    bool quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const char c = args[i];
        if (quoted) {
            if (c == '\'') {
                // A doubled quote inside quotes stands for one quote character: 'it''s' yields
                // it's. The extra increment skips the second of the pair.
                if (i + 1 < args.size() && args[i + 1] == '\'') {
                    cur += '\'';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == '\'') {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            items.push_back(wasQuoted ? cur : trim(cur));
            cur.clear();
            // Parentheses outside quotes are refused, so arguments cannot nest.
            wasQuoted = false;
        } else if (c == '(' || c == ')') {
            return false;
        } else {
            cur += c;
        }
    }
    if (quoted) return false;
    // Tells no argument from an empty one: "()" adds nothing, "('')" adds one empty value, and
    // "(a,)" adds an empty second value because a comma came before.
    if (!trim(cur).empty() || wasQuoted || !items.empty()) items.push_back(wasQuoted ? cur : trim(cur));
    std::size_t positional = 0;
    for (const auto& item : items) {
        // A "NAME=value" item; the value of a quoted item may itself hold "=".
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos && isName(trim(item.substr(0, eq)))) {
            const std::string name = trim(item.substr(0, eq));
            std::string value = trim(item.substr(eq + 1));
            if (!out.parameters.emplace(name, value).second) return false;
        } else {
            // Positional keys count from 0 and pass over named items: "(a, N=b, c)" gives "#0" =
            // a, N = b and "#1" = c. The "#" cannot clash with a named item, since isName refuses
            // it.
            out.parameters.emplace("#" + std::to_string(positional++), item);
        }
    }
    return true;
}

namespace {

// A symbol set as held by the catalogue, together with the ids given at registration.
struct Registered {
    SymbolSetDefinition definition;
    std::wstring folder;
    std::uint16_t id = 0;
    // Runs parallel to definition.symbols: the same index means the same symbol. Lookups by id and
    // by name both depend on equal length and order.
    std::vector<std::uint16_t> symbolIds;   // per symbol of the definition
};

// The catalogue's state, shared with its palette manager and symbolizers.
struct CatalogState {
    // Guards the members below. The lookup methods do not take it themselves, so the caller must
    // hold it, and a returned Registered pointer may be used only while it is held, since a
    // registration can replace the set.
    std::mutex lock;
    std::map<std::string, Registered> sets;
    // Both counters start at 1, which leaves 0 free as the value that methods return when nothing
    // was found.
    std::uint16_t nextSetId = 1;
    std::uint16_t nextSymbolId = 1;

    // Under the lock.
    const Registered* setById(std::uint16_t id) const
    {
        for (const auto& [name, set] : sets)
            if (set.id == id) return &set;
        return nullptr;
    }
    // The set and the index of a symbol by id; nullptr when unknown.
    const Registered* symbolById(std::uint16_t id, std::size_t& index) const
    {
        for (const auto& [name, set] : sets)
            for (std::size_t i = 0; i < set.symbolIds.size(); ++i)
                if (set.symbolIds[i] == id) {
                    index = i;
                    return &set;
                }
        return nullptr;
    }
    // Resolves the command's parameters to the symbol's names (positional ones in order).
    SDKResult resolve(SdlCommand& c, std::uint16_t* symbolId) const
    {
        auto set = sets.find(c.symbol.set);
        if (set == sets.end()) return kSdkNotFound;
        const auto& symbols = set->second.definition.symbols;
        auto d = std::find_if(symbols.begin(), symbols.end(), [&](const SymbolDefinition& s) { return s.name == c.symbol.name; });
        if (d == symbols.end()) return kSdkNotFound;
        std::map<std::string, std::string> named;
        for (auto& [k, v] : c.parameters) {
            std::string name = k;
            if (k[0] == '#') {
                // Indexes from the parser start at 0, unlike the parameter ids in a
                // ParametersCollection, which start at 1. With parameters TEXT and COLOUR, "#1"
                // means COLOUR here.
                const std::size_t i = std::stoul(k.substr(1));
                if (i >= d->parameters.size()) return kSdkWrongArgument;
                name = d->parameters[i];
            } else if (std::find(d->parameters.begin(), d->parameters.end(), k) == d->parameters.end()) {
                return kSdkWrongArgument;
            }
            // Catches one parameter given twice, by position and by name: for a symbol whose first
            // parameter is TEXT, "(a, TEXT=b)" is refused.
            if (!named.emplace(name, v).second) return kSdkWrongArgument;
        }
        c.parameters = std::move(named);
        // The position of the definition in the list picks its id from the parallel vector.
        if (symbolId) *symbolId = set->second.symbolIds[static_cast<std::size_t>(d - symbols.begin())];
        return kSdkOk;
    }
    // The ARGB of a token in the palette: the named set first (a "<set>." prefix), then every set.
    bool colour(const std::string& palette, std::string token, std::uint32_t& argb) const
    {
        std::string preferred;
        if (const std::size_t dot = token.find('.'); dot != std::string::npos) {
            preferred = token.substr(0, dot);
            token = token.substr(dot + 1);
        }
        auto look = [&](const Registered& set) {
            auto p = set.definition.palettes.find(palette);
            if (p == set.definition.palettes.end()) return false;
            auto t = p->second.find(token);
            if (t == p->second.end()) return false;
            argb = t->second;
            return true;
        };
        if (auto it = sets.find(preferred); it != sets.end() && look(it->second)) return true;
        for (const auto& [name, set] : sets)
            if (look(set)) return true;
        return false;
    }
};

// Carries serialized parameters from the parser or a collection to CreateVisualObject. ReadAll
// returns the full text on each call, so one stream can serve several visual objects.
class MemoryStream final : public SdkSingleInterfaceComponent<base::ISDKStream> {
public:
    explicit MemoryStream(std::string text) : SdkSingleInterfaceComponent("ISDKStream"), m_text(std::move(text)) {}
    SDKResult ReadAll(std::string& out) override
    {
        out = m_text;
        return kSdkOk;
    }

private:
    std::string m_text;
};

// Serialized parameters: per parameter its key (a name, or "#" and an id), its byte length and its bytes,
// each on a line of its own.
std::string serializeParameters(const std::map<std::string, std::string>& parameters)
{
    std::string out;
    for (const auto& [k, v] : parameters) out += k + "\n" + std::to_string(v.size()) + "\n" + v + "\n";
    return out;
}

// Reverses serializeParameters and refuses anything incomplete. Values are taken by length, not up
// to a line break, so they may contain line breaks themselves.
bool deserializeParameters(std::string_view text, std::map<std::string, std::string>& out)
{
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t k = text.find('\n', pos);
        if (k == std::string_view::npos) return false;
        const std::string key(text.substr(pos, k - pos));
        const std::size_t l = text.find('\n', k + 1);
        // At most nine digits keep the length within 32 bits, so stoul cannot overflow and the
        // sums below cannot wrap.
        if (key.empty() || l == std::string_view::npos || l == k + 1 || l - k - 1 > 9) return false;
        const std::string_view digits = text.substr(k + 1, l - k - 1);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
        const std::size_t n = std::stoul(std::string(digits));
        // The value and its closing line break must both lie within the text. For "NAME\n2\nAB\n"
        // the second break is at 6 and n is 2, so text[9] must be the break.
        if (n > text.size() - l - 1 || l + 1 + n >= text.size() || text[l + 1 + n] != '\n') return false;
        if (!out.emplace(key, std::string(text.substr(l + 1, n))).second) return false;
        // Steps over the break after the length, the n bytes and the break after the value: 6 + 2
        // + 2 = 10 in that example, the end of the text.
        pos = l + 2 + n;
    }
    return true;
}

// Collects string values under numeric parameter ids, without knowing which symbol they are for.
// Whether an id exists is checked when CreateVisualObject reads the serialized form.
class ParametersCollection final : public SdkSingleInterfaceComponent<ISDLParametersCollection> {
public:
    ParametersCollection() : SdkSingleInterfaceComponent("ISDLParametersCollection") {}
    SDKResult Add(std::uint16_t parameterId, const SDKAny& value) override
    {
        if (parameterId == 0 || value.type != kAnyString || (!value.wide && !value.text)) return kSdkWrongArgument;
        // Ids start at 1, as GetParameterIdByName returns them. Wide text is converted to UTF-8
        // and wins over narrow text if both are set; adding the same id again replaces the value.
        m_values["#" + std::to_string(parameterId)] =
            value.wide ? QString::fromStdWString(*value.wide).toStdString() : *value.text;
        return kSdkOk;
    }
    SDKResult Serialize(base::ISDKStream** out) override
    {
        if (!out) return kSdkNullPointer;
        return HandOutComponent<base::ISDKStream>(new MemoryStream(serializeParameters(m_values)), out);
    }

private:
    std::map<std::string, std::string> m_values;
};

// Serves as a source of empty parameter collections; it holds no state and has no tie to the
// catalogue that made it.
class Script final : public SdkSingleInterfaceComponent<ISDLScript> {
public:
    Script() : SdkSingleInterfaceComponent("ISDLScript") {}
    SDKResult CreateParameters(ISDLParametersCollection** out) override
    {
        if (!out) return kSdkNullPointer;
        return HandOutComponent<ISDLParametersCollection>(new ParametersCollection, out);
    }
};

class VisualObject final : public SdkSingleInterfaceComponent<IVisualObject> {
public:
    explicit VisualObject(detail::SymbolDrawing drawing) : SdkSingleInterfaceComponent("IVisualObject"), drawing(std::move(drawing)) {}
    // Filled by Symbolizer::CreateVisualObject and constant from then on, so drawing reads it
    // without a lock.
    const detail::SymbolDrawing drawing;
};

class PaletteManager final : public SdkSingleInterfaceComponent<IPaletteManager> {
public:
    explicit PaletteManager(std::shared_ptr<CatalogState> state) : SdkSingleInterfaceComponent("IPaletteManager"), m_state(std::move(state)) {}
    // Changes the registered set itself, so symbolizers of the same catalogue find the new colour
    // at their next lookup. An unknown palette or token is added, while an unknown set or a
    // malformed name gives kSdkNotFound. Registering the set anew discards such changes.
    SDKResult SetColour(const std::string& palette, const std::wstring& set, const std::string& token, std::uint32_t argb) override
    {
        std::lock_guard guard(m_state->lock);
        auto it = m_state->sets.find(NarrowString(set));
        if (it == m_state->sets.end() || !isName(palette) || !isName(token)) return kSdkNotFound;
        it->second.definition.palettes[palette][token] = argb;
        return kSdkOk;
    }
    SDKResult GetColour(const std::string& palette, const std::wstring& set, const std::string& token, std::uint32_t& argb) override
    {
        std::lock_guard guard(m_state->lock);
        auto it = m_state->sets.find(NarrowString(set));
        if (it == m_state->sets.end()) return kSdkNotFound;
        auto p = it->second.definition.palettes.find(palette);
        if (p == it->second.definition.palettes.end()) return kSdkNotFound;
        auto t = p->second.find(token);
        if (t == p->second.end()) return kSdkNotFound;
        argb = t->second;
        return kSdkOk;
    }

private:
    std::shared_ptr<CatalogState> m_state;
};

class Symbolizer final : public SdkSingleInterfaceComponent<ISymbolizer> {
public:
    explicit Symbolizer(std::shared_ptr<CatalogState> state) : SdkSingleInterfaceComponent("ISymbolizer"), m_state(std::move(state)) {}
    // It is enough that one registered set has the palette. If none has it, the current palette
    // stays selected.
    SDKResult SetCurrentPalette(const std::string& palette) override
    {
        std::lock_guard guard(m_state->lock);
        for (const auto& [name, set] : m_state->sets)
            if (set.definition.palettes.count(palette)) {
                m_palette = palette;
                return kSdkOk;
            }
        return kSdkNotFound;
    }
    SDKResult GetCurrentPalette(std::string& out) override
    {
        std::lock_guard guard(m_state->lock);
        out = m_palette;
        return kSdkOk;
    }
    // Parses and resolves a command without drawing; the output is written only on success.
    SDKResult Symbolize(std::string_view sdl, SdlCommand& out) override
    {
        SdlCommand c;
        if (!ParseSdlCommand(sdl, c)) return kSdkWrongFormat;
        std::lock_guard guard(m_state->lock);
        if (const SDKResult r = m_state->resolve(c, nullptr); r != kSdkOk) return r;
        out = std::move(c);
        return kSdkOk;
    }
    SDKResult GetTokenColour(const std::string& token, std::uint32_t& argb) override
    {
        std::lock_guard guard(m_state->lock);
        return m_state->colour(m_palette, token, argb) ? kSdkOk : kSdkNotFound;
    }
    // Checks the stored or passed parameters against the symbol with this id and gathers what
    // drawing needs. The target must not be null but is not otherwise used here; the one to draw
    // on is passed to Symbolize.
    SDKResult CreateVisualObject(IVisualObject** out, std::uint16_t symbolId, gfx::I2DRenderTarget* target, float sizeFactor,
                                 base::ISDKStream* parameters) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        if (!target) return kSdkNullPointer;
        if (!(std::isfinite(sizeFactor) && sizeFactor > 0)) return kSdkWrongArgument;
        std::map<std::string, std::string> values;
        // The stream is read and decoded before the lock is taken, so that foreign stream code
        // does not run under the catalogue's mutex. Without a stream the symbol gets no parameter
        // values.
        if (parameters) {
            std::string text;
            if (const SDKResult r = parameters->ReadAll(text); r != kSdkOk) return r;
            if (!deserializeParameters(text, values)) return kSdkWrongFormat;
        }
        std::lock_guard guard(m_state->lock);
        std::size_t index = 0;
        const Registered* set = m_state->symbolById(symbolId, index);
        if (!set) return kSdkNotFound;
        const SymbolDefinition& d = set->definition.symbols[index];
        detail::SymbolDrawing drawing;
        drawing.set = set->definition.name;
        drawing.symbol = d.name;
        drawing.sizeFactor = sizeFactor;
        // Fonts are filed under the name of the symbol they belong to; a symbol without a font
        // line keeps the drawing's initial font.
        if (auto f = set->definition.fonts.find(d.name); f != set->definition.fonts.end()) drawing.font = f->second;
        for (const auto& [k, v] : values) {
            std::string name = k;
            if (k[0] == '#') {
                const std::string digits = k.substr(1);
                // The key comes from a stream and may hold anything after the "#". Five digits
                // cover every 16-bit id and keep stoul from throwing.
                const bool number = !digits.empty() && digits.size() <= 5 &&
                                    std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
                if (!number) return kSdkWrongArgument;
                const std::size_t id = std::stoul(digits);
                if (id == 0 || id > d.parameters.size()) return kSdkWrongArgument;
                // Ids count from 1, the list from 0: "#2" takes d.parameters[1].
                name = d.parameters[id - 1];
            } else if (std::find(d.parameters.begin(), d.parameters.end(), k) == d.parameters.end()) {
                return kSdkWrongArgument;
            }
            // If a stream gives a parameter both by id and by name, the name wins, since "#" sorts
            // before the characters allowed in names and the later entry overwrites.
            drawing.parameters[name] = v;
        }
        return HandOutComponent<IVisualObject>(new VisualObject(std::move(drawing)), out);
    }
    SDKResult Symbolize(IVisualObject* object, gfx::I2DRenderTarget* target, ISDKComponent* geometry, const Matrix3x2F& transform,
                        IDrawingContext** drawingContext) override
    {
        if (drawingContext) *drawingContext = nullptr;
        // Only objects made by CreateVisualObject carry a drawing. Another implementation of the
        // interface fails the cast and is answered like a null pointer.
        auto* visual = dynamic_cast<VisualObject*>(object);
        if (!visual || !target) return kSdkNullPointer;
        const detail::PathShape* shape = nullptr;
        if (geometry) {
            // The geometry is optional, but one that is given must yield a path shape; it is not
            // silently ignored.
            shape = detail::shapeOfGeometryPath(geometry);
            if (!shape) return kSdkWrongArgument;
        }
        float dpi = 96;
        QPainter* painter = detail::painterOfTarget(target, &dpi);
        if (!painter) return kSdkCannotPerform;
        std::string palette;
        std::shared_ptr<CatalogState> state = m_state;
        {
            // Held just for copying the palette name. The colour lookup locks the same mutex,
            // which is not recursive, so keeping it during drawing would deadlock at the first
            // token.
            std::lock_guard guard(m_state->lock);
            palette = m_palette;
        }
        // Captures the state and the palette by value: the state lives as long as the lookup does,
        // and a palette switch during drawing does not mix two palettes in one symbol.
        detail::ColourLookup lookup = [state, palette](const std::string& token, std::uint32_t& argb) {
            std::lock_guard guard(state->lock);
            return state->colour(palette, token, argb);
        };
        return detail::drawSymbol(*painter, dpi, visual->drawing, palette, lookup, shape, detail::toQTransform(transform),
                                  detail::textSpaceOfTarget(target));
    }

private:
    std::shared_ptr<CatalogState> m_state;
    // Guarded by the catalogue state's lock although it belongs to this symbolizer.
    std::string m_palette;
};

class Catalog final : public SdkSingleInterfaceComponent<ISymbolSetCatalog> {
public:
    Catalog() : SdkSingleInterfaceComponent("ISymbolSetCatalog"), m_state(std::make_shared<CatalogState>()) {}
    // Parses first and locks afterwards, so a long text does not hold up other users. A set of the
    // same name is replaced and gets new ids; the old ones are no longer found. The name stays
    // empty on failure.
    SDKResult RegisterSymbolSet(const std::wstring& folder, base::ISDKStream* psc, std::wstring& name) override
    {
        name.clear();
        if (!psc) return kSdkNotFound;
        std::string text;
        if (const SDKResult r = psc->ReadAll(text); r != kSdkOk) return r;
        Registered reg;
        if (!ParsePsc(text, reg.definition)) return kSdkWrongFormat;
        reg.folder = folder;
        std::lock_guard guard(m_state->lock);
        // Ids are 16-bit: a catalogue refuses sets once they run out.
        if (m_state->nextSetId == 0xFFFF || 0xFFFFu - m_state->nextSymbolId < reg.definition.symbols.size()) return kSdkWrongFormat;
        reg.id = m_state->nextSetId++;
        for (std::size_t i = 0; i < reg.definition.symbols.size(); ++i) reg.symbolIds.push_back(m_state->nextSymbolId++);
        // Copied before the move, because the name inside reg is not to be relied on afterwards
        // and is needed both as the key and as the result.
        const std::string setName = reg.definition.name;
        m_state->sets[setName] = std::move(reg);
        name = WidenString(setName);
        return kSdkOk;
    }
    SDKResult GetPaletteManager(IPaletteManager** out) override
    {
        if (!out) return kSdkWrongArgument;
        return HandOutComponent<IPaletteManager>(new PaletteManager(m_state), out);
    }
    SDKResult CreateSymbolizer(ISymbolizer** out) override
    {
        if (!out) return kSdkWrongArgument;
        return HandOutComponent<ISymbolizer>(new Symbolizer(m_state), out);
    }
    SDKResult GetSymbolId(const std::string& set, const std::string& name, SymbolId& out) override
    {
        SymbolDefinition d;
        // GetSymbolDefinition takes the lock, so this method must not hold it; locking the mutex
        // twice in one thread would hang or worse.
        if (const SDKResult r = GetSymbolDefinition({set, name}, d); r != kSdkOk) return r;
        out = {set, name};
        return kSdkOk;
    }
    SDKResult GetSymbolDefinition(const SymbolId& id, SymbolDefinition& out) override
    {
        std::lock_guard guard(m_state->lock);
        auto set = m_state->sets.find(id.set);
        if (set == m_state->sets.end()) return kSdkNotFound;
        for (const auto& s : set->second.definition.symbols)
            if (s.name == id.name) {
                out = s;
                return kSdkOk;
            }
        return kSdkNotFound;
    }
    // Turns a command into a symbol id and a parameter stream, the two inputs of
    // CreateVisualObject. The stream carries parameter names, as resolve has already replaced the
    // positions. The first argument is ignored.
    SDKResult ParseSDLCommand(std::int32_t, const std::wstring& command, std::uint16_t& symbolId, base::ISDKStream** parameters) override
    {
        symbolId = 0;
        if (!parameters) return kSdkNullPointer;
        *parameters = nullptr;
        SdlCommand c;
        if (!ParseSdlCommand(QString::fromStdWString(command).toStdString(), c)) return kSdkWrongFormat;
        std::uint16_t id = 0;
        {
            std::lock_guard guard(m_state->lock);
            if (const SDKResult r = m_state->resolve(c, &id); r != kSdkOk) return r;
        }
        const SDKResult r = HandOutComponent<base::ISDKStream>(new MemoryStream(serializeParameters(c.parameters)), parameters);
        // Set last, so an id other than 0 comes only with a stream that was handed out.
        if (r == kSdkOk) symbolId = id;
        return r;
    }
    SDKResult GetSymbolSetIdByName(const std::wstring& name, std::uint16_t& out) override
    {
        out = 0;
        std::lock_guard guard(m_state->lock);
        auto it = m_state->sets.find(NarrowString(name));
        if (it == m_state->sets.end()) return kSdkNotFound;
        out = it->second.id;
        return kSdkOk;
    }
    SDKResult GetSymbolIdByName(std::uint16_t setId, const std::wstring& name, std::uint16_t& out) override
    {
        out = 0;
        std::lock_guard guard(m_state->lock);
        const Registered* set = m_state->setById(setId);
        if (!set) return kSdkNotFound;
        const std::string n = NarrowString(name);
        for (std::size_t i = 0; i < set->definition.symbols.size(); ++i)
            if (set->definition.symbols[i].name == n) {
                out = set->symbolIds[i];
                return kSdkOk;
            }
        return kSdkNotFound;
    }
    SDKResult GetParameterIdByName(std::uint16_t setId, std::uint16_t symbolId, const std::wstring& name, std::uint16_t& out) override
    {
        out = 0;
        std::lock_guard guard(m_state->lock);
        std::size_t index = 0;
        const Registered* set = m_state->symbolById(symbolId, index);
        // Symbol ids are unique across the catalogue's sets, so the set id is an extra check: a
        // symbol of another set counts as not found.
        if (!set || set->id != setId) return kSdkNotFound;
        const auto& params = set->definition.symbols[index].parameters;
        auto it = std::find(params.begin(), params.end(), NarrowString(name));
        if (it == params.end()) return kSdkNotFound;
        // Adds 1 so that 0 can mean "not found"; ParametersCollection::Add takes the result as it
        // is.
        out = static_cast<std::uint16_t>(it - params.begin() + 1);
        return kSdkOk;
    }
    SDKResult CreateScript(ISDLScript** out) override
    {
        if (!out) return kSdkNullPointer;
        return HandOutComponent<ISDLScript>(new Script, out);
    }

private:
    std::shared_ptr<CatalogState> m_state;
};

// Each catalogue it makes has its own state, so sets, ids and colours are not shared between two
// catalogues.
class CatalogFactory final : public SdkSingleInterfaceComponent<ISymbolSetCatalogFactory> {
public:
    CatalogFactory() : SdkSingleInterfaceComponent("ISymbolSetCatalogFactory") {}
    SDKResult CreateCatalog(ISymbolSetCatalog** out) override
    {
        if (!out) return kSdkWrongArgument;
        return HandOutComponent<ISymbolSetCatalog>(new Catalog, out);
    }
};

}  // namespace

// The cast by way of SdkComponentBase selects that base's ISDKComponent as the pointer returned to
// the caller.
ISDKComponent* NewSymbolSetCatalogFactory() { return static_cast<SdkComponentBase*>(new CatalogFactory); }

}  // namespace vis::sdl
}  // namespace orveld::sdk
