// The SDK's portrayal side on this platform: file resources and their streams, an XML reader over libxml2
// (no network, no entity expansion), and the SDL symbol sets: a catalogue factory ("SDLCatalogFactoryID"),
// catalogues that register symbol sets from PSC files, their palette managers and SDL symbolizers.
//
// PSC (portrayal symbol-set) file, this system's own text format, UTF-8 lines:
//   name=<set name>                       the name the set registers under ("aio", "s52")
//   symbol=<NAME> [<PARAMETER> ...]       a symbol and the names of its parameters ("AOI_NAME STRING")
//   script=<NAME> <text>                  a script symbol: its SDL text
//   colour=<PALETTE> <TOKEN> <AARRGGBB>   a colour token of a palette ("DAY CHBLK FF000000")
//   font=<SYMBOL> <points> <family>       the font of a text symbol at size factor 1 ("AOI_NAME 10 Sans")
// Blank lines and lines starting with "#" are skipped; an unknown key or a malformed line fails the
// registration. A PCT (portrayal catalogue) file is XML naming the PSC below its own folder.
// PCT and PSC files are outside input: each is read only up to kPortrayalFileMaxSize.
//
// SDL command: "<set>.<SYMBOL>" or "<set>.<SYMBOL>(<p>, ...)", a parameter "NAME=value" or a positional
// value, values plain or in single quotes (two quotes inside give one). Also the drawing form
// "SDL(<set>.<SYMBOL>;<NAME>:<name>="<value>";...)" (no quote inside a value). ParseSdlCommand gives the
// symbol id and the parameters by name (positional ones take the symbol's parameter names in order).
//
// Drawing: a catalogue numbers its sets (from 1), their symbols (from 1, across all sets) and each
// symbol's parameters (from 1). A visual object is a symbol with its parameters and a size factor, made
// for a render target; Symbolize draws it on a geometry path (SdkGraphics.h) in the symbolizer's palette:
//   aio.AP_AOI_NOTICE  WIDTH, COLOR   closed figures filled with the notice hatch in the colour token,
//                                     outlined WIDTH pixels wide (0: no outline); open figures untouched
//   s52.LS             WIDTH, COLOR   every figure stroked solid, WIDTH x 0.32 mm at the target's DPI
//   s52.QUESMRK1                      the chart engine's question-mark symbol at the path's centre
//   s52.LC_QUESMRK1                   the chart engine's question-mark complex line along every figure
//   aio.AOI_NAME       STRING         the text centred on the origin, the set's font x size factor, CHBLK
//                                     with a CHWHT halo (no path: drawn at the transform's origin)
// A COLOR value names a token as "<set>.<TOKEN>" or "<TOKEN>".
//
// Thread safety: catalogues, palette managers and symbolizers lock themselves; any thread.
//
// Example:
//   sdk::SDKRefPtr<sdk::vis::sdl::ISymbolSetCatalogFactory> f;
//   sdk::CreateSdkComponent("SDLCatalogFactoryID", "ISymbolSetCatalogFactory", f);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/davodo/SdkBase.h"
#include "platform/davodo/SdkGraphics.h"

namespace orveld::sdk {

inline constexpr std::size_t kPortrayalFileMaxSize = 1u << 20;

namespace base {

class ISDKStream : public ISDKComponent {
public:
    // Writes *count bytes of data (a stream opened for writing) and sets *count to the bytes written:
    // kSdkWrongArgument for a null count (or null data with a count), kSdkCannotPerform when the file
    // refuses them, kSdkNotImplemented on a read stream.
    virtual SDKResult Write(const void*, std::uint64_t*, std::int32_t) { return kSdkNotImplemented; }

    // The whole content; kSdkWrongFormat when the file is larger than the limit.
    virtual SDKResult ReadAll(std::string& out) = 0;
};
using ISDKStreamSP = SDKRefPtr<ISDKStream>;
class ISDKResourceInfo : public ISDKComponent {
public:
    // The folder holding the resource ("/a/b" for "/a/b/c.xml").
    virtual SDKResult GetFolderPath(std::wstring& out) = 0;
    // The resource's own path ("/a/b/c.xml"), in the SDK's wide form (NarrowString gives the file path).
    virtual SDKResult GetPath(std::wstring&) { return kSdkNotImplemented; }
};
class ISDKResource : public ISDKComponent {
public:
    // mode 1: read; kSdkNotFound when the file cannot be opened. mode 2: write (temporary resources only;
    // kSdkNotImplemented for others). Other modes: kSdkWrongArgument.
    virtual SDKResult OpenStream(std::int32_t mode, std::int32_t flags, ISDKStream** out) = 0;
    virtual SDKResult GetResourceInfo(ISDKResourceInfo** out) = 0;
};
class ISDKXMLNode : public ISDKComponent {
public:
    // The first child element of that name; kSdkNotFound (null) when there is none.
    virtual SDKResult GetChild(std::string_view name, ISDKXMLNode** out) = 0;
    // The element's text content.
    virtual SDKResult GetText(std::wstring& out) = 0;
};

}  // namespace base

// A resource: kind "file-system", entity "entity", the path; kSdkNotFound for a missing file,
// kSdkWrongArgument for another kind or a null out.
// Kind "file-system-temporary", entity "entity", a plain name ("aio_tif"): a new empty file made only for
// this resource (exclusively created, 0600) in the process's private temporary folder (mkdtemp, 0700),
// deleted when the resource's last reference goes. kSdkWrongArgument for a name with a separator or "..",
// kSdkCannotPerform when the folder or the file cannot be made.
SDKResult SDKGetResource(const std::wstring& kind, const std::wstring& entity, const std::wstring& path, std::int32_t, std::int32_t,
                         base::ISDKResource** out);
// Tests: the folder temporary resources are made in (empty: the private folder).
void setTemporaryResourceFolderForTesting(const std::wstring& folder);
// An XML reader on a stream (kind 1); it answers "ISDKXMLNode" with the document's top element.
// kSdkWrongFormat when the text is no well-formed XML.
SDKResult SDKCreateResourceReader(base::ISDKStream* stream, std::int32_t kind, ISDKComponent** out);

namespace vis::sdl {

// A symbol of a registered set, identified by set and name.
struct SymbolId {
    std::string set;
    std::string name;
    friend bool operator==(const SymbolId&, const SymbolId&) = default;
};
struct SdlCommand {
    SymbolId symbol;
    std::map<std::string, std::string> parameters;
};
// One parsed symbol definition of a set.
struct SymbolDefinition {
    std::string name;
    std::vector<std::string> parameters;
    std::string script;   // script symbols only
};
struct SymbolFont {
    double points = 10;
    std::string family;
};
struct SymbolSetDefinition {
    std::string name;
    std::vector<SymbolDefinition> symbols;
    std::map<std::string, SymbolFont> fonts;   // text symbol -> font
    std::map<std::string, std::map<std::string, std::uint32_t>> palettes;   // palette -> token -> ARGB
};
// nullopt-like failure: false with a reason.
bool ParsePsc(std::string_view text, SymbolSetDefinition& out, std::string* error = nullptr);
// Splits an SDL command into symbol and parameters (names checked by the symbolizer); false when malformed.
bool ParseSdlCommand(std::string_view text, SdlCommand& out);

// Names (aio.AOI_NAME) are kept per drawing thread as images that later passes only copy; making one
// (outlines, halo stroke) costs far more than copying it. A pass about to draw names calls this on its
// drawing thread first: when the thread keeps no names yet or its last pass had to make some, `sweep`
// (the pass's symbolizing, on this thread, same target) runs once with the names noted instead of drawn,
// and the images they need are made on several threads; the pass then draws them from the cache. The
// picture is the same either way. `palette` and `dpi` are the ones the pass draws in: names kept for another
// palette or DPI are let go first, so that the first pass after a change of either is swept too. True when it
// swept.
bool PrepareNamesOfPass(const std::string& palette, float dpi, const std::function<void()>& sweep);
// Makes a few dozen names as the first pass's threads make theirs, and lets them go: the first drawing of
// names in a process otherwise spends most of its time on what any drawing of them starts with once (the
// threads' memory, the font files, the library calls bound). Any thread, at any time (a program calls it on
// a worker thread at start-up); no drawing thread's names change. Nothing without a GUI application.
void PrepareNameDrawing();

class IPaletteManager : public ISDKComponent {
public:
    // kSdkNotFound for an unknown set or palette; the token is added when the palette lacks it.
    virtual SDKResult SetColour(const std::string& palette, const std::wstring& set, const std::string& token, std::uint32_t argb) = 0;
    virtual SDKResult GetColour(const std::string& palette, const std::wstring& set, const std::string& token, std::uint32_t& argb) = 0;
};

// A symbol made ready to draw (ISymbolizer::CreateVisualObject).
class IVisualObject : public ISDKComponent {};
using IVisualObjectSP = SDKRefPtr<IVisualObject>;
// What a symbolisation leaves for later drawing; this layer draws at once and hands out none.
class IDrawingContext : public ISDKComponent {};
using IDrawingContextSP = SDKRefPtr<IDrawingContext>;

class ISDLParametersCollection : public ISDKComponent {
public:
    // A parameter by id (ISymbolSetCatalog::GetParameterIdByName); kSdkWrongArgument for id 0 or a value
    // that is not a string (kAnyString).
    virtual SDKResult Add(std::uint16_t parameterId, const SDKAny& value) = 0;
    // The parameters in the form CreateVisualObject reads.
    virtual SDKResult Serialize(base::ISDKStream** out) = 0;
};
using ISDLParametersCollectionSP = SDKRefPtr<ISDLParametersCollection>;
class ISDLScript : public ISDKComponent {
public:
    virtual SDKResult CreateParameters(ISDLParametersCollection** out) = 0;
};
using ISDLScriptSP = SDKRefPtr<ISDLScript>;

class ISymbolizer : public ISDKComponent {
public:
    // kSdkNotFound for a palette no registered set has.
    virtual SDKResult SetCurrentPalette(const std::string& palette) = 0;
    virtual SDKResult GetCurrentPalette(std::string& out) = 0;
    // Resolves an SDL command against the registered sets: kSdkWrongFormat when malformed, kSdkNotFound for
    // an unknown set or symbol, kSdkWrongArgument for a parameter the symbol does not have.
    virtual SDKResult Symbolize(std::string_view sdl, SdlCommand& out) = 0;
    // A colour token of the current palette, searched in the registered sets in name order.
    virtual SDKResult GetTokenColour(const std::string& token, std::uint32_t& argb) = 0;
    // A visual object of the symbol for the target: kSdkNotFound for an unknown symbol id, kSdkNullPointer
    // for a null target, kSdkWrongArgument for a size factor not above 0 or parameters the symbol lacks,
    // kSdkWrongFormat for unreadable parameters. parameters may be null (none).
    virtual SDKResult CreateVisualObject(IVisualObject** out, std::uint16_t symbolId, gfx::I2DRenderTarget* target, float sizeFactor,
                                         base::ISDKStream* parameters) = 0;
    // Draws the object on the target along geometry (an I2DGeometryPath; null for texts at the origin),
    // the matrix applied over the target's transform. kSdkCannotPerform outside begin/end draw,
    // kSdkWrongArgument for a geometry that is no path or a symbol that needs one, kSdkNotFound for a
    // colour token the palette lacks. drawingContext, when given, is emptied.
    virtual SDKResult Symbolize(IVisualObject* object, gfx::I2DRenderTarget* target, ISDKComponent* geometry, const Matrix3x2F& transform,
                                IDrawingContext** drawingContext) = 0;
};
using ISymbolizerSP = SDKRefPtr<ISymbolizer>;

class ISymbolSetCatalog : public ISDKComponent {
public:
    // Registers the set a PSC stream defines; folder ends in "/". kSdkWrongFormat for a bad PSC, kSdkNotFound
    // for a null stream. The name is the set's own.
    virtual SDKResult RegisterSymbolSet(const std::wstring& folder, base::ISDKStream* psc, std::wstring& name) = 0;
    virtual SDKResult GetPaletteManager(IPaletteManager** out) = 0;
    virtual SDKResult CreateSymbolizer(ISymbolizer** out) = 0;
    // kSdkNotFound for an unknown set or symbol.
    virtual SDKResult GetSymbolId(const std::string& set, const std::string& name, SymbolId& out) = 0;
    virtual SDKResult GetSymbolDefinition(const SymbolId& id, SymbolDefinition& out) = 0;
    // Parses an SDL command (reserved 0): its symbol id and its parameters as a stream for
    // ISymbolizer::CreateVisualObject. kSdkWrongFormat when malformed, kSdkNotFound for an unknown set or
    // symbol, kSdkWrongArgument for a parameter the symbol lacks; symbolId is 0 on failure.
    virtual SDKResult ParseSDLCommand(std::int32_t reserved, const std::wstring& command, std::uint16_t& symbolId,
                                      base::ISDKStream** parameters) = 0;
    // Ids by name; 0 and kSdkNotFound when there is none.
    virtual SDKResult GetSymbolSetIdByName(const std::wstring& name, std::uint16_t& out) = 0;
    virtual SDKResult GetSymbolIdByName(std::uint16_t setId, const std::wstring& name, std::uint16_t& out) = 0;
    virtual SDKResult GetParameterIdByName(std::uint16_t setId, std::uint16_t symbolId, const std::wstring& name, std::uint16_t& out) = 0;
    virtual SDKResult CreateScript(ISDLScript** out) = 0;
};
using ISymbolSetCatalogSP = SDKRefPtr<ISymbolSetCatalog>;

class ISymbolSetCatalogFactory : public ISDKComponent {
public:
    virtual SDKResult CreateCatalog(ISymbolSetCatalog** out) = 0;
};

// The factory component ("SDLCatalogFactoryID").
[[nodiscard]] ISDKComponent* NewSymbolSetCatalogFactory();

}  // namespace vis::sdl
}  // namespace orveld::sdk
