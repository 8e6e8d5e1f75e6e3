// Portrayal files and SDL commands from any bytes. The first byte chooses the reading: a PCT (XML through
// the SDK's reader, its element paths walked), a PSC (registered with a catalogue, its palettes written and
// a symbolizer made) or an SDL command (parsed and resolved against the shipped-like sets, then made into
// a visual object and drawn on a small path).
#include "platform/davodo/SdkGraphics.h"
#include "platform/davodo/SdlSymbols.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <QGuiApplication>

namespace {

using namespace orveld::sdk;

class MemoryStream final : public SdkComponentBase, public base::ISDKStream {
public:
    explicit MemoryStream(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }
    SDKResult ReadAll(std::string& out) override
    {
        if (m_bytes.size() > kPortrayalFileMaxSize) return kSdkWrongFormat;
        out = m_bytes;
        return kSdkOk;
    }

protected:
    ISDKComponent* interfaceFor(const SdkId&) override { return nullptr; }

private:
    std::string m_bytes;
};

const char* kSets[] = {"name=s52\nsymbol=LS STYLE WIDTH COLOR\nsymbol=QUESMRK1\nsymbol=LC_QUESMRK1\ncolour=DAY CHBLK FF000000\n"
                       "colour=DAY CHRED FFF15756\n",
                       "name=aio\nsymbol=AP_AOI_NOTICE WIDTH COLOR\nsymbol=AOI_NAME STRING\nfont=AOI_NAME 10 Sans\n"
                       "colour=DAY AOITX FF000000\n"};

// Parses the command through the catalogue and draws it on a closed and an open figure.
void drawCommand(vis::sdl::ISymbolSetCatalog& catalog, vis::sdl::ISymbolizer& symbolizer, const std::string& text)
{
    std::uint16_t id = 0;
    base::ISDKStreamSP parameters;
    if (catalog.ParseSDLCommand(0, WidenString(text), id, parameters.put()) != kSdkOk) return;
    SDKRefPtr<ISDKComponent> made(vis::scene::NewGraphicContextFactory());
    vis::scene::IGraphicContextFactorySP factory;
    vis::scene::IGraphicContextSP context;
    vis::scene::ITextureSP texture;
    gfx::RenderTargetSP target;
    geometry::GeometryPathFactorySP paths;
    geometry::GeometryPathSP path;
    geometry::GeometryPathEditorSP editor;
    if (made->QueryInterface(MakeSdkId("IGraphicContextFactory"), factory.out()) != kSdkOk ||
        factory->CreateGraphicContext(0, nullptr, context.put()) != kSdkOk ||
        context->CreateTexture(vis::scene::kTextureArgbPremultiplied, {32, 32}, texture.put()) != kSdkOk ||
        context->CreateRenderTargetOnTexture(texture.get(), target.put()) != kSdkOk || context->GetGeometryPathFactory(paths.put()) != kSdkOk ||
        paths->CreatePath(path.put()) != kSdkOk || path->BeginEdit(editor.put()) != kSdkOk)
        return;
    const PointF2D box[] = {{28, 4}, {28, 28}, {4, 28}};
    const PointF2D line[] = {{30, 30}};
    (void)editor->BeginFigure({4, 4});
    (void)editor->AddLines(box, 3);
    (void)editor->EndFigure(geometry::kFigureClosed);
    (void)editor->BeginFigure({0, 16});
    (void)editor->AddLines(line, 1);
    (void)editor->EndFigure(geometry::kFigureOpen);
    (void)path->FinishEdit();
    vis::sdl::IVisualObjectSP object;
    if (symbolizer.CreateVisualObject(object.put(), id, target.get(), 1.0f, parameters.get()) != kSdkOk) return;
    if (target->BeginDraw() != kSdkOk) return;
    (void)symbolizer.Symbolize(object.get(), target.get(), path.get(), kIdentityMatrix, nullptr);
    (void)symbolizer.Symbolize(object.get(), target.get(), nullptr, kIdentityMatrix, nullptr);
    (void)target->EndDraw();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Drawing names needs an application; it lives to the end of the process (fonts outlive every input).
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    SDKRefPtr<vis::sdl::ISymbolSetCatalog> catalog;
    {
        SDKRefPtr<ISDKComponent> made(vis::sdl::NewSymbolSetCatalogFactory());
        SDKRefPtr<vis::sdl::ISymbolSetCatalogFactory> factory;
        if (made->QueryInterface(MakeSdkId("ISymbolSetCatalogFactory"), factory.out()) != kSdkOk) return 0;
        if (factory->CreateCatalog(catalog.put()) != kSdkOk) return 0;
    }
    switch (data[0] % 3) {
    case 0: {
        SDKRefPtr<MemoryStream> stream(new MemoryStream(text));
        ISDKComponent* reader = nullptr;
        if (SDKCreateResourceReader(stream.get(), 1, &reader) != kSdkOk) break;
        SDKRefPtr<ISDKComponent> held;
        held.attach(reader);
        SDKRefPtr<base::ISDKXMLNode> node;
        if (held->QueryInterface(MakeSdkId("ISDKXMLNode"), node.out()) != kSdkOk) break;
        for (const char* name : {"portrayal", "symbol_set", "path"}) {
            SDKRefPtr<base::ISDKXMLNode> child;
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
        if (catalog->RegisterSymbolSet(L"/x/", stream.get(), name) != kSdkOk) break;
        SDKRefPtr<vis::sdl::IPaletteManager> palettes;
        if (catalog->GetPaletteManager(palettes.put()) == kSdkOk) (void)palettes->SetColour("DAY", name, "CHBLK", 0xFF000000u);
        SDKRefPtr<vis::sdl::ISymbolizer> symbolizer;
        if (catalog->CreateSymbolizer(symbolizer.put()) == kSdkOk) (void)symbolizer->SetCurrentPalette("DAY");
        break;
    }
    default: {
        for (const char* set : kSets) {
            SDKRefPtr<MemoryStream> stream(new MemoryStream(set));
            std::wstring name;
            (void)catalog->RegisterSymbolSet(L"/x/", stream.get(), name);
        }
        vis::sdl::SdlCommand command;
        (void)vis::sdl::ParseSdlCommand(text, command);
        SDKRefPtr<vis::sdl::ISymbolizer> symbolizer;
        if (catalog->CreateSymbolizer(symbolizer.put()) != kSdkOk) break;
        (void)symbolizer->Symbolize(text, command);
        if (symbolizer->SetCurrentPalette("DAY") == kSdkOk) drawCommand(*catalog, *symbolizer, text);
        break;
    }
    }
    return 0;
}
