// dcam_fulfil: on a computer with an internet connection, fetches the weather requests a ship saved (files
// carried by hand, or a shared send folder) and writes the reply archives the ship loads.
//
//   dcam_fulfil [--host URL] [--products FILE] [--proxy system|none|HOST:PORT] [--timeout SECONDS]
//               --out FOLDER REQUEST-FILE...
//
// Exit status: 0 when every request was fetched, 1 when one failed (its archive still carries the error),
// 2 on a usage error.
#include "platform/dcam/DcamFulfil.h"
#include "platform/dcam/DcamFiles.h"
#include "platform/dcam/DcamProducts.h"
#include "platform/dcam/DcamXml.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Written to stderr even for --help, so main's own stdout output is just the lines for fetched
// requests.
void Usage() {
    std::fprintf(stderr,
                 "usage: dcam_fulfil [--host URL] [--products FILE] [--proxy system|none|HOST:PORT] [--timeout SECONDS]\n"
                 "                   --out FOLDER REQUEST-FILE...\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Built first and alive until main returns, because Qt's event-driven classes expect an
    // application object.
    QCoreApplication app(argc, argv);
    using namespace orveld::dcam;
    // The options below overwrite fields of these defaults. The dereference counts on the built-in
    // document being accepted by its own parser, so a change to either must keep that true.
    DcamSettings settings = *ParseConfigurationDocument(DefaultConfigurationDocument());
    ProductCatalogue catalogue = DefaultProducts();
    std::string out;
    std::vector<std::string> requests;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last matches no value branch and is reported as
        // unknown, with status 2. Otherwise the next argument is taken as it stands, even if it
        // starts with a dash.
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a == "--host" && hasValue) {
            settings.httpHost = argv[++i];
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else if (a == "--timeout" && hasValue) {
            auto t = ParseInt(argv[++i]);
            // Zero, negative and unparsable values all end the run here, before any request is
            // fetched.
            if (!t || *t < 1) {
                std::fprintf(stderr, "dcam_fulfil: --timeout wants a number of seconds\n");
                return 2;
            }
            settings.timeoutSeconds = *t;
        } else if (a == "--products" && hasValue) {
            const std::string file = argv[++i];
            std::string why;
            auto text = ReadWholeFile(file, kMaxDocumentBytes);
            // Parsing is tried only on a file that could be read, so the message below takes why
            // for a parse failure and its own text for a read failure.
            auto parsed = text ? ParseProducts(*text, &why) : std::nullopt;
            if (!parsed) {
                std::fprintf(stderr, "dcam_fulfil: %s: %s\n", file.c_str(), text ? why.c_str() : "cannot be read");
                return 2;
            }
            // Replaces the default products whole; nothing is merged.
            catalogue = std::move(*parsed);
        } else if (a == "--proxy" && hasValue) {
            const std::string p = argv[++i];
            if (p == "system") {
                settings.proxyType = 0;
            } else if (p == "none") {
                settings.proxyType = 1;
            } else {
                // Splitting at the last colon keeps earlier ones in the host: [::1]:8080 gives
                // [::1] and 8080.
                const auto colon = p.rfind(':');
                auto port = colon == std::string::npos ? std::nullopt : ParseInt(p.substr(colon + 1));
                if (!port) {
                    std::fprintf(stderr, "dcam_fulfil: --proxy wants system, none or HOST:PORT\n");
                    return 2;
                }
                settings.proxyType = 3;
                settings.proxyServer = p.substr(0, colon);
                settings.proxyPort = *port;
            }
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "dcam_fulfil: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        } else {
            // Only collected here, so options also apply to files named before them.
            requests.push_back(a);
        }
    }
    if (out.empty() || requests.empty()) {
        Usage();
        return 2;
    }
    int status = 0;
    for (const std::string& r : requests) {
        const FulfilResult result = FulfilRequestFile(r, out, settings, catalogue);
        if (result.ok) {
            std::printf("%s: %s\n", r.c_str(), result.archive.string().c_str());
        } else {
            std::fprintf(stderr, "%s: %s%s%s\n", r.c_str(), result.error.c_str(), result.archive.empty() ? "" : " - written: ",
                         result.archive.string().c_str());
            // Stays 1 whatever follows, while the loop goes on to the remaining requests.
            status = 1;
        }
    }
    return status;
}
