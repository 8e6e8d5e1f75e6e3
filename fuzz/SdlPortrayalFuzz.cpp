// Portrayal files and SDL commands from any bytes. The first byte chooses the reading: a PCT (XML through
// the SDK's reader, its element paths walked), a PSC (registered with a catalogue, its palettes written and
// a symbolizer made) or an SDL command (parsed and resolved against the shipped-like sets).
#include "platform/davodo/SdlSymbols.h"

#include <cstdint>
#include <string>

namespace {

using namespace orveld::sdk;

// Serves the fuzzed bytes from memory where the SDK expects a stream. The reference counting calls
// are forwarded to SdkComponentBase, so both base classes share one count.
class MemoryStream final : public SdkComponentBase, public base::ISDKStream {
public:
    explicit MemoryStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    SDKResult ReadAll(std::string& out) override
    {
        // Text of exactly the maximum size still passes; anything longer is refused and out keeps
        // its old content.
        if (m_bytes.size() > kPortrayalFileMaxSize) return kSdkWrongFormat;
        out = m_bytes;
        return kSdkOk;
    }

protected:
    ISDKComponent* interfaceFor(const SdkId&) override { return nullptr; }

private:
    std::string m_bytes;
};

// Two small valid sets, so that a fuzzed command can name symbols that exist, with and without
// parameters.
const char* kSets[] = {"name=s52\nsymbol=LS STYLE WIDTH COLOUR\nsymbol=QUESMRK1\ncolour=DAY CHBLK FF000000\n",
                       "name=aio\nsymbol=AP_AOI_NOTICE COLOUR\nsymbol=AOI_NAME STRING\ncolour=DAY AOITX FF000000\n"};

}  // namespace

// The catalogue is new for each input, so symbol sets registered for one input cannot affect the
// next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The explicit length keeps zero bytes inside the text; a one-byte input gives an empty text.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Declared outside the block so that it outlives the factory, which is released at the closing
    // brace.
    SDKRefPtr<vis::sdl::ISymbolSetCatalog> catalog;
    {
        SDKRefPtr<ISDKComponent> made(vis::sdl::NewSymbolSetCatalogFactory());
        SDKRefPtr<vis::sdl::ISymbolSetCatalogFactory> factory;
        if (made->QueryInterface(MakeSdkId("ISymbolSetCatalogFactory"), factory.out()) != kSdkOk) return 0;
        if (factory->CreateCatalog(catalog.put()) != kSdkOk) return 0;
    }
    // The characters 0, 1 and 2 have the codes 48, 49 and 50, so as a first byte they choose the
    // cases 0, 1 and 2.
    switch (data[0] % 3) {
    case 0: {
        SDKRefPtr<MemoryStream> stream(new MemoryStream(text));
        ISDKComponent* reader = nullptr;
        if (SDKCreateResourceReader(stream.get(), 1, &reader) != kSdkOk) break;
        // The reader arrives as a raw pointer; held takes charge of it so that the breaks below
        // need no release of their own.
        SDKRefPtr<ISDKComponent> held;
        held.attach(reader);
        SDKRefPtr<base::ISDKXMLNode> node;
        if (held->QueryInterface(MakeSdkId("ISDKXMLNode"), node.out()) != kSdkOk) break;
        for (const char* name : {"portrayal", "symbol_set", "path"}) {
            SDKRefPtr<base::ISDKXMLNode> child;
            // Leaves only the loop, not the switch case: node stays at the deepest element found,
            // and its text is read below.
            if (node->GetChild(name, child.put()) != kSdkOk) break;
            node = child;
        }
        std::wstring value;
        (void)node->GetText(value);
        break;
    }
    case 1: {
        SDKRefPtr<MemoryStream> stream(new MemoryStream(text));
        std::wstring name;
        // A successful registration fills name, which SetColour needs to address the set just
        // added.
        if (catalog->RegisterSymbolSet(L"/x/", stream.get(), name) != kSdkOk) break;
        SDKRefPtr<vis::sdl::IPaletteManager> palettes;
        if (catalog->GetPaletteManager(palettes.put()) == kSdkOk) (void)palettes->SetColour("DAY", name, "CHBLK", 0xFF000000u);
        SDKRefPtr<vis::sdl::ISymbolizer> symbolizer;
        if (catalog->CreateSymbolizer(symbolizer.put()) == kSdkOk) (void)symbolizer->SetCurrentPalette("DAY");
        break;
    }
    default: {
        // Registration results are ignored; the command is tried whatever the catalogue holds.
        for (const char* set : kSets) {
            SDKRefPtr<MemoryStream> stream(new MemoryStream(set));
            std::wstring name;
            (void)catalog->RegisterSymbolSet(L"/x/", stream.get(), name);
        }
        vis::sdl::SdlCommand command;
        (void)vis::sdl::ParseSdlCommand(text, command);
        SDKRefPtr<vis::sdl::ISymbolizer> symbolizer;
        // Runs even when parsing failed, so the symbolizer also meets a command left at its
        // defaults or partly filled.
        if (catalog->CreateSymbolizer(symbolizer.put()) == kSdkOk) (void)symbolizer->Symbolize(text, command);
        break;
    }
    }
    return 0;
}
