// Fuzz target of what the data-centre control reads from outside: reply archives (loaded by hand or found
// in the shared folder) with their state documents, request and state documents, configuration documents
// and product lists. Invariants: a document read is written back and read again to the same id, form and
// products; an archive never puts a file anywhere but the work folder, and what it stores is whole GRIB.
#include "platform/dcam/DcamDocuments.h"
#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamHttp.h"
#include "platform/dcam/DcamProducts.h"
#include "platform/dcam/DcamReplyArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path Scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("fuzz_dcamreply." + std::to_string(::getpid()));
        fs::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch(), ec);
        });
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld::dcam;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto doc = ParseRequestDocument(text)) {
        auto again = ParseRequestDocument(WriteStateDocument(*doc));
        if (!again || again->id != doc->id || again->form != doc->form || again->kind != doc->kind ||
            again->products.size() != doc->products.size()) {
            __builtin_trap();
        }
        (void)PlanRequest(*doc, DefaultProducts());
    }
    (void)ParseConfigurationDocument(text);
    (void)ParseProducts(text);

    if (size >= 4 && text.substr(0, 2) == "PK") {
        const fs::path archive = Scratch() / "reply.jwp";
        const fs::path work = Scratch() / "work";
        std::error_code ec;
        fs::remove_all(work, ec);
        fs::create_directories(work, ec);
        if (!WriteFileAtomically(archive, text)) return 0;
        const ReplyIntake in = TakeInReplyArchive(archive, work, [](const RequestDocument&) { return true; });
        for (int pid : in.products) {
            if (!CheckGribFile(ProductFile(work, pid)).empty()) __builtin_trap();
        }
        for (const auto& e : fs::directory_iterator(work, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("product-", 0) != 0) __builtin_trap();   // nothing else is left behind
        }
        (void)ReadReplyState(archive);
    }
    return 0;
}
