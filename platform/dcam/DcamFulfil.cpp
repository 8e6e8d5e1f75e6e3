/*
 * Answers one request file with one reply archive: it reads and parses the request, fetches the
 * forecast over HTTP into a temporary folder, and packs the product files with a state document. A
 * file that cannot be read, is no weather request or asks for a subscription gets no archive, only
 * an error. Once the fetch has begun, success and failure both end in an archive, unless that
 * itself cannot be written.
 */
#include "platform/dcam/DcamFulfil.h"

#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamHttp.h"
#include "platform/dcam/DcamReplyArchive.h"
#include "platform/dcam/DcamXml.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>

#include <set>

namespace orveld::dcam {

namespace fs = std::filesystem;

FulfilResult FulfilRequestFile(const fs::path& requestFile, const fs::path& outFolder, const DcamSettings& settings,
                               const ProductCatalogue& catalogue) {
    FulfilResult out;
    auto bytes = ReadWholeFile(requestFile, kMaxDocumentBytes);
    if (!bytes) {
        out.error = "The request file cannot be read.";
        return out;
    }
    // A request file saved as UTF-16 (with its byte-order mark) is read as such.
    std::string text = *bytes;
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        std::u16string wide;
        for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
            // Without the unsigned casts a byte such as E9 could be sign-extended and spoil the
            // high half. An odd last byte is dropped.
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i]) | (static_cast<unsigned char>(text[i + 1]) << 8)));
        }
        text = ToUtf8(wide);
    }
    std::string why;
    auto request = ParseRequestDocument(text, &why);
    if (!request) {
        out.error = "The file is not a weather request: " + why;
        return out;
    }
    if (request->kind != RequestKind::kData) {
        out.error = "A subscription request is answered on board; there is nothing to fetch.";
        return out;
    }
    // Deleted with its contents when the function returns, so the archive has to be written before
    // then.
    QTemporaryDir work;
    if (!work.isValid()) {
        out.error = "No room for the forecast parts.";
        return out;
    }
    const fs::path workPath = work.path().toStdString();
    HttpTransfer transfer(settings, "dcam_fulfil");
    QEventLoop loop;
    bool ok = false;
    double run = -1.0;
    std::string error;
    transfer.start(
        *request, catalogue, workPath, -1.0, [&](int, int, double r) { run = r; },
        [&](bool success, const std::string& e) {
            ok = success;
            error = e;
            loop.quit();
        });
    // start() only queues its work, so the finished callback cannot run before exec(), when its
    // quit() would be lost.
    loop.exec();

    RequestDocument state = *request;
    // Still -1 when no part was stored, since only the progress callback sets run.
    state.startDate = run;
    const RequestPlan plan = PlanRequest(*request, catalogue);
    std::vector<std::pair<int, fs::path>> files;
    if (ok) {
        state.state = kStateComplete;
        state.percentage = 100;
        state.error = plan.notice;
        std::set<int> seen;
        for (const PlannedPart& p : plan.parts) {
            // The plan lists a product once per forecast hour; the archive takes its joined file
            // once.
            if (seen.insert(p.productId).second) files.emplace_back(p.productId, ProductFile(workPath, p.productId));
        }
    } else {
        state.state = kStateFailed;
        state.percentage = 0;
        state.error = error;
    }
    std::error_code ec;
    fs::create_directories(outFolder, ec);
    out.archive = outFolder / (request->id + ".jwp");
    if (!WriteReplyArchive(out.archive, state, files)) {
        out.archive.clear();
        out.error = "The reply file cannot be written to " + outFolder.string() + ".";
        return out;
    }
    out.ok = ok;
    out.error = error;
    return out;
}

}  // namespace orveld::dcam
