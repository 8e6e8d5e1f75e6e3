// The product list of an S-63 medium, INFO/PRODUCTS.TXT: each cell of the service with its edition,
// update, dates, the medium volume that carries it and the cells that replace it.
//
//   :DATE 20120512 14:30
//   :VERSION 2
//   :CONTENT FULL                       (or :CONTENT PARTIAL)
//   :ENC                                (sections :ENC and :ECS only separate the file)
//   GB100001.000,20120101,3,20120301,5,<29 more fields>,M1;B2,GB100002;GB100003
//
// Thread safety: plain values; read, looked up and thrown away on one thread.
//
// Example:
//   S63_ProductListing products;
//   if (products.Read(folder + "/INFO/PRODUCTS.TXT", "GB") >= 0) use(products.Get("GBGB100001"));
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

struct S63_ProductEntry {
    std::string DataServer;   // given by the caller, not read from the line
    std::string CellName;     // the file name with every ".000" removed
    int Edition = 0;
    int UpdateNumber = 0;
    std::string IssueDate;    // eight characters as written
    std::string UpdateDate;   // as written
    std::string MediaVolume;  // field 35: the listing key of the volume ("M1;B2")
    std::vector<std::string> ReplacedBy;

    // Fills the entry from one product line: 0; -59 a broken rule; -3. Fields read before a failure stay.
    [[nodiscard]] int Parse(std::string_view line, std::string_view dataServer);
    [[nodiscard]] std::string Key() const { return DataServer + CellName; }
    [[nodiscard]] bool IsValid() const;
    [[nodiscard]] bool IsCancelledAndReplaced() const { return Edition == 0 && !ReplacedBy.empty(); }
};

struct S63_ProductListing {
    std::map<std::string, S63_ProductEntry> Products;   // by key (data server + cell name), byte order
    bool FullContent = false;
    double Date = 0;                                    // date and time of the list

    // Adds the file's products: 0; -2 empty path; -59 missing file, short or bad header, or a bad product
    // line (the good lines are kept); -3 a header date that is no calendar day.
    [[nodiscard]] int Read(const std::string& path, std::string_view dataServer);
    // A copy of the entry under key, or an empty entry.
    [[nodiscard]] S63_ProductEntry Get(const std::string& key) const;
};

}  // namespace orveld
