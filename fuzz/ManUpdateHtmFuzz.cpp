// The manual-update object catalogue (ManUpdate.htm): any bytes are read from a file into the catalogue tree,
// which the catalogue queries then walk: entries by name and class, the item tree, the attribute lists and
// defaults of every class, the value lists of every attribute and the best entry for a feature of each class.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "chartprogram/catalogue/CFeatureEntry.h"
#include "chartprogram/catalogue/TMUTreeItem.h"
#include "chartprogram/catalogue/cHtmlParser.h"
#include "platform/chartengine/S57Dictionary.h"

namespace {

using namespace orveld;
using namespace orveld::catalogue;

struct NullBox : ValueListBox {
    std::int32_t items = 0;
    void ResetContent() override { items = 0; }
    std::int32_t AddString(const std::string&) override { return items++; }
    void SetItemData(std::int32_t, std::int64_t) override {}
    void SetCurSel(std::int32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = memfd_create("ManUpdate.htm", 0);
    if (fd < 0) return 0;
    if (size && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    cHtmlParser parser;
    (void)parser.Load(path.c_str());
    close(fd);

    const auto& dictionary = chartengine::S57Dictionary::instance();
    std::int32_t row = 0;
    (void)parser.FindEntry("Buoys", &row, nullptr);
    (void)parser.FindClassTable("BOYLAT", &row, nullptr);
    std::vector<std::unique_ptr<TMUTreeItem>> items;
    parser.BuildTree(&items, nullptr, nullptr);

    // Every item with an attribute table: its class's attributes, defaults, value lists and best entry.
    NullBox box;
    std::function<void(const std::vector<std::unique_ptr<TMUTreeItem>>&)> walk = [&](const auto& list) {
        for (const auto& item : list) {
            if (item->table) {
                const std::string name = item->name.str();
                CFeatureEntry feature;
                (void)parser.ListClassAttributes(name.c_str(), nullptr, &feature, &dictionary);
                (void)parser.AddDefaultAttributes(name.c_str(), nullptr, &feature, &dictionary);
                cRow attributes;
                if (parser.SelectAttributeTable(attributes, name.c_str(), nullptr)) {
                    const std::int32_t value1 = attributes.ColumnIndex("Value1");
                    for (bool ok = attributes.First(); ok; ok = attributes.Next()) {
                        (void)parser.FillValueList(name.c_str(), nullptr, attributes.GetAsText(value1).c_str(), &box, true, -1, &dictionary);
                        for (const com::Variant& v : {com::Variant(), com::Variant::fromInteger(com::VT_UI1, 1), com::Variant::fromInt32(7)})
                            (void)parser.ValueMatches(v, attributes);
                    }
                }
                cText entry;
                (void)parser.FindClassEntryAll(entry, &feature, &dictionary);
            }
            walk(item->children);
        }
    };
    walk(items);
    return 0;
}
