// The subscription file read into WeatherSub: order, coverage defaults, version-dependent fields, refusals.
#include "chartprogram/weatherdownload/WeatherSubscription.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/weatherdownload/tests/WeatherDownloadTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using namespace testsupport;

// Assembles subscription documents from string pieces and checks what the reader makes of them in
// a WeatherSub. product() yields one Product element whose default arguments form an acceptable
// product, so a test changes just the part it is about, and document() puts the outer elements
// around one or more of them. The result goes to ReadSubscriptionText directly, or through a file
// in a temporary folder where the file itself matters. Products and objects are looked up by id,
// while the display sequence is kept apart in productOrder.
std::string product(int id, const std::string& extra = "", const std::string& coverage = "North='10' South='-10' West='-20' East='20'",
                    const std::string& objects = "<Object Description='d' HeaderWeight='1' Name='P' Weight='2' id='1'/>",
                    const std::string& valid = "40179.5")
{
    // The id is worked into the texts, so product 3 is named "M3" and described as "desc3". The
    // time steps 6, 3, 6 are unsorted and contain a repeat, which shows whether the reader
    // reorders or merges them.
    return "<Product Description='desc" + std::to_string(id) + "' Name='M" + std::to_string(id) + "' Scheduled='1' Valid='" + valid +
           "' id='" + std::to_string(id) + "' " + extra + "><Coverage Area='400' Name='c' " + coverage + " width='3' height='4'/>" +
           objects + "<TimeStep Value='6'/><TimeStep Value='3'/><TimeStep Value='6'/><Period Value='5'/></Product>";
}

std::string document(const std::string& products)
{
    return "<?xml version='1.0'?><Saved_Weather_Download_Subscription><Weather_Subscription>" + products +
           "</Weather_Subscription></Saved_Weather_Download_Subscription>";
}

TEST(ReadSubscriptionFile, ListsProductsInDisplayOrder)
{
    TempFolder dir;
    ASSERT_TRUE(SaveUnicodeTextFile(dir / "Subscription.xml", document(product(20) + product(3) + product(10) + product(1) + product(9))));
    WeatherSub sub;
    ASSERT_TRUE(ReadSubscriptionFile(sub, dir / "Subscription.xml"));
    EXPECT_TRUE(sub.loaded);
    // The display order is neither the file's (20, 3, 10, 1, 9) nor numeric: 9 comes ahead of 1,
    // and 10 ahead of 3.
    EXPECT_EQ(sub.productOrder, (std::vector<int>{9, 1, 10, 3, 20}));
    const WeatherSub_Product& p = sub.products.at(3);
    EXPECT_EQ(p.name, "M3");
    EXPECT_EQ(p.description, "desc3");
    EXPECT_DOUBLE_EQ(p.validUntil, 40179.5);
    // Steps stay in file order and repeats are kept.
    EXPECT_EQ(p.timeSteps, (std::vector<int>{6, 3, 6}));
    EXPECT_EQ(p.periods, (std::vector<int>{5}));
    EXPECT_DOUBLE_EQ(p.maxArea, 400);
    EXPECT_EQ(p.objects.at(1).name, "P");
}

TEST(ReadSubscriptionFile, CoverageLimitsDefaultPairByPair)
{
    // A pair of limits is replaced only when both are 0 or absent. In the first case North and
    // South are both 0 and become 80 and -80, but East keeps its 0 because West is -20. The second
    // case is the mirror image.
    struct Case {
        const char* coverage;
        double north, south, west, east;
    } cases[] = {
        {"North='0' South='0' West='-20' East='0'", 80, -80, -20, 0},
        {"North='0' South='-30' West='0' East='0'", 0, -30, -180, 180},
        {"", 80, -80, -180, 180},
    };
    for (const Case& c : cases) {
        WeatherSub sub;
        ASSERT_TRUE(ReadSubscriptionText(sub, document(product(1, "", c.coverage)))) << c.coverage;
        const WeatherSub_Product& p = sub.products.at(1);
        EXPECT_EQ((std::array{p.north, p.south, p.west, p.east}), (std::array{c.north, c.south, c.west, c.east})) << c.coverage;
    }
}

TEST(ReadSubscriptionFile, HistoryDaysAndSizeOnlyFrom405)
{
    // 404 and 405 enclose the switch. Below it the attributes are still allowed in the document,
    // but the fields stay 0.
    for (int version : {402, 404, 405, 499, 500}) {
        EngineVersion v(version);
        WeatherSub sub;
        ASSERT_TRUE(ReadSubscriptionText(sub, document(product(1, "history_days='7'"))));
        const WeatherSub_Product& p = sub.products.at(1);
        EXPECT_EQ(p.historyDays, version >= 405 ? 7 : 0) << version;
        EXPECT_DOUBLE_EQ(p.width, version >= 405 ? 3 : 0) << version;
    }
}

TEST(ReadSubscriptionFile, DropsWhatCannotBeOfferedAndKeepsTheRest)
{
    // Four objects that differ in name and id; 16 and 17 are left out on reading, 15 and 18
    // remain.
    const std::string objects = "<Object Description='d' HeaderWeight='1' Name='a' Weight='2' id='15'/>"
                                "<Object Description='d' HeaderWeight='1' Name='b' Weight='2' id='16'/>"
                                "<Object Description='d' HeaderWeight='1' Name='c' Weight='2' id='17'/>"
                                "<Object Description='d' HeaderWeight='1' Name='d' Weight='2' id='18'/>";
    const std::string coverage = "North='1' South='-1' West='-1' East='1'";
    WeatherSub sub;
    // -700000 days from 1899-12-30 falls before the year 100, outside the supported dates, so
    // product 2 is dropped without refusing the file. A Valid of 0 is a proper date, and product 3
    // stays.
    ASSERT_TRUE(ReadSubscriptionText(sub, document(product(1, "", coverage, objects) + product(2, "", coverage, objects, "-700000") +
                                                   product(3, "", coverage, objects, "0"))));
    EXPECT_EQ(sub.productOrder, (std::vector<int>{1, 3}));
    std::vector<int> ids;
    for (const auto& [id, o] : sub.products.at(1).objects) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{15, 18}));
    EXPECT_DOUBLE_EQ(sub.products.at(3).validUntil, 0.0);
}

TEST(ReadSubscriptionFile, LaterProductOfOneIdReplacesTheEarlier)
{
    WeatherSub sub;
    // The second product 4 replaces the first completely; nothing is merged. Object 1 and the old
    // time steps are gone, and North becomes the default 80, not the earlier 10, as the new
    // coverage gives no limits.
    ASSERT_TRUE(ReadSubscriptionText(sub, document(product(4) + "<Product Description='new' Name='N' Scheduled='1' Valid='1' id='4'>"
                                                              "<Coverage Area='1' Name='c'/><Object Description='d' HeaderWeight='1' "
                                                              "Name='Q' Weight='2' id='2'/><TimeStep Value='12'/><Period Value='1'/></Product>")));
    EXPECT_EQ(sub.productOrder, (std::vector<int>{4}));
    const WeatherSub_Product& p = sub.products.at(4);
    EXPECT_EQ(p.name, "N");
    EXPECT_EQ(p.timeSteps, (std::vector<int>{12}));
    EXPECT_EQ(p.objects.count(1), 0u);
    EXPECT_DOUBLE_EQ(p.north, 80);
}

TEST(ReadSubscriptionFile, RefusalsLeaveTheRecordAsThePartSays)
{
    TempFolder dir;
    WeatherSub sub;
    ASSERT_TRUE(ReadSubscriptionText(sub, document(product(1))));
    // How much of the record changes depends on how far reading gets: a missing file changes
    // nothing, an empty one only clears the loaded flag, and a document that is refused also
    // removes the products.
    EXPECT_FALSE(ReadSubscriptionFile(sub, dir / "missing.xml"));
    EXPECT_TRUE(sub.loaded);   // untouched
    writeBytes(dir / "empty.xml", "");
    EXPECT_FALSE(ReadSubscriptionFile(sub, dir / "empty.xml"));
    EXPECT_FALSE(sub.loaded);
    EXPECT_EQ(sub.products.size(), 1u);   // the earlier products stay
    // In turn: no product at all, a text cut off inside the product, a product without the
    // Scheduled attribute, and one whose Scheduled is 0. The 13 is the length of the replaced
    // attribute.
    for (const std::string& bad : {document(""), document(product(1)).substr(0, 200),
                                   document("<Product Description='d' Name='n' Valid='1' id='1'><Coverage Area='1' Name='c'/>"
                                            "<Object Description='d' HeaderWeight='1' Name='P' Weight='2' id='1'/><TimeStep Value='6'/>"
                                            "<Period Value='5'/></Product>"),
                                   document(product(1)).replace(document(product(1)).find("Scheduled='1'"), 13, "Scheduled='0'")}) {
        writeBytes(dir / "bad.xml", bad);
        WeatherSub s2;
        // Filled first, so that the empty product list afterwards proves that the refusal cleared
        // it.
        ASSERT_TRUE(ReadSubscriptionText(s2, document(product(1))));
        EXPECT_FALSE(ReadSubscriptionFile(s2, dir / "bad.xml"));
        EXPECT_FALSE(s2.loaded);
        EXPECT_TRUE(s2.products.empty());
    }
}

}  // namespace
}  // namespace orveld
