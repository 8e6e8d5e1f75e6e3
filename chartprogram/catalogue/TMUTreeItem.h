// Two small records of the manual-update window: TMUTreeItem, one item of the object catalogue's tree (built by
// cHtmlParser::BuildTree from ManUpdate.htm), and complectObject, one component of a complex object shown in the
// window's tree.
//
// Ownership: an item owns its children (destroying it destroys its subtree); its attribute table is borrowed
// from the catalogue and must not be used after the catalogue is cleared. A complectObject borrows its feature.
//
// Thread safety: main thread only.
//
// Example:
//   std::vector<std::unique_ptr<TMUTreeItem>> items;
//   parser.BuildTree(&items, nullptr, nullptr);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chartprogram/catalogue/cText.h"

namespace orveld::catalogue {

class cTable;
class CGeoFeature;

struct TMUTreeItem {
    cText name;
    cTable* table = nullptr;   // the catalogue item's attribute table (borrowed)
    std::int32_t kind = 0;     // 2 with an attribute table, else 0
    std::vector<std::unique_ptr<TMUTreeItem>> children;
};

struct complectObject {
    cText entryName;
    cText componentName;
    CGeoFeature* feature = nullptr;   // borrowed
};

}  // namespace orveld::catalogue
