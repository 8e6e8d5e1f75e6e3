// What the target windows take from outside: a met/hydro block read from the info file, a message
// history header, the operator's voyage-data fields and message text (typed or pasted), composed into
// the sentences sent to the AIS transponder. Any bytes; every sentence must stay a well-formed one.
#include "chartprogram/targets/AisMessageHistory.h"
#include "chartprogram/targets/AisMessageSentences.h"
#include "chartprogram/targets/MetHydroReport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, orveld::kMetHydroBlockSize> block{};
    std::memcpy(block.data(), data, std::min(size, block.size()));
    (void)orveld::MetHydroRows(block);
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)orveld::HeaderMmsi(text);
    (void)orveld::ParseEtaField(text);
    (void)orveld::ParsePersonsField(text);
    (void)orveld::ParseDraughtField(text);
    (void)orveld::ClampPersonsText(text);
    (void)orveld::ClampDraughtText(text);
    for (const bool safety : {false, true}) {
        orveld::AisMessageRequest r;
        r.broadcast = size % 2 == 0;
        r.safety = safety;
        r.destMmsi = 211000123;
        r.ownMmsi = 257123456;
        r.text = text;
        for (const std::string& s : orveld::ComposeAisMessageSentences(r)) {
            // One sentence: "!" first, no reserved character before its "*hh" CR LF.
            if (s.size() < 6 || s[0] != '!' || s.substr(s.size() - 2) != "\r\n") std::abort();
            for (std::size_t i = 1; i + 5 < s.size(); ++i)
                if (s[i] == '!' || s[i] == '$' || s[i] == '*' || s[i] < 32 || s[i] > 126) std::abort();
        }
    }
    orveld::VoyageData v;
    v.destination = text;
    v.eta = orveld::ParseEtaField(text);
    v.draughtMetres = orveld::ParseDraughtField(text);
    const std::string vsd = orveld::ComposeVoyageDataSentence(v);
    if (std::count(vsd.begin(), vsd.end(), '*') != 1 || std::count(vsd.begin(), vsd.end(), ',') != 9) std::abort();
    return 0;
}
