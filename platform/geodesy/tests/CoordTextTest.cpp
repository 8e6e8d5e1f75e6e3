#include "platform/geodesy/CoordText.h"

#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(CoordText, DegreesMinutesToTwoDecimalsAndHemisphere)
{
    struct Case {
        double degrees;
        bool longitude;
        const char* text;
    };
    const Case cases[] = {
        {59.9054, false, "59\u00B054.32'N"},   {-33.5, false, "33\u00B030.00'S"},  {0.0, false, "00\u00B000.00'N"},
        {10.75, true, "010\u00B045.00'E"},     {-10.75, true, "010\u00B045.00'W"}, {-179.99999, true, "180\u00B000.00'W"},
        {30.999999, false, "31\u00B000.00'N"},   // minutes rounding to 60 carry into the degrees
        {-0.01, false, "00\u00B000.60'S"},       // the hemisphere of a value under one degree
        {80.0, false, "80\u00B000.00'N"},
    };
    for (const Case& c : cases) EXPECT_EQ(_crd2str(deg2nrm(c.degrees), c.longitude), c.text) << c.degrees;
}

}  // namespace
}  // namespace orveld
