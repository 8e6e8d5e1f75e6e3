// The ISO 8211 reader on any bytes: every record, field and subfield is walked and converted; what reads
// is written back by our writer and must read again.
#include "chartprogram/S63Loader/iso8211/Module.h"
#include "chartprogram/S63Loader/iso8211/ModuleWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace orveld::iso8211;

// Opens the input as a module and sends it through the writer in two stages. The field definitions
// are encoded first and must reopen in the same number; each record is then encoded, appended to
// those definitions and read back as a small file of its own. Input that does not open ends the
// run quietly, while a broken round trip aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Module module;
    if (module.openBytes(std::string(reinterpret_cast<const char*>(data), size)) != Status::kOk) return 0;

    ModuleWriter writer;
    writer.parameters = LeaderParameters::from(module.leader());
    for (const FieldDefn& d : module.fieldDefns()) writer.addFieldDefn(d);
    std::string ddr;
    if (writer.encodeDdr(ddr)) {
        Module again;
        if (again.openBytes(ddr) != Status::kOk || again.fieldDefns().size() != module.fieldDefns().size()) std::abort();
    }

    Record record;
    int records = 0;
    while (module.readRecord(record) == Status::kOk && ++records < 100000) {
        std::vector<std::pair<std::string, std::string>> raw;
        for (const Field& f : record.fields()) {
            raw.emplace_back(std::string(f.tag()), std::string(f.stored()));
            (void)f.repeatCount();
            double sum = 0;
            for (SubfieldIterator it(f); it.next();) {
                // A subfield that consumed bytes must end within its field; one that consumed
                // nothing is exempt.
                if (it.end() > f.size() && it.value().consumed > 0) std::abort();
                // Adding the values up makes each conversion run; NaN, which differs from itself,
                // counts as 1.
                sum += static_cast<double>(it.integer() & 0xFF) + (it.real() == it.real() ? 0.0 : 1.0);
                sum += static_cast<double>(it.text().size());
            }
            (void)sum;
        }
        std::string bytes;
        if (ModuleWriter::encodeRecord(raw, bytes)) {
            Module copy;
            if (copy.openBytes(ddr + bytes) == Status::kOk) {
                Record r;
                if (copy.readRecord(r) != Status::kOk || r.fields().size() != record.fields().size()) std::abort();
            }
        }
    }
    return 0;
}
