/*
 * Turns numeric import results into operator text and maps S-63 data servers between row number,
 * producer code and agency name. Both jobs read constant tables, so nothing has to be set up and
 * calls may come in any order. Result texts are found by matching the code, while a server is
 * known by its row number: DataServerIndex yields the number that DataServerCode and
 * DataServerName accept. Input without a match gives "Unknown", an empty string or -1, not an
 * error.
 */
#include "chartprogram/S63Loader/S63Results.h"

#include <array>
#include <iterator>

namespace orveld {

namespace {

// Rows are matched by code, so their order and the gaps between codes do not affect the lookup.
// Keep each code unique: the first match wins, and a second row with the same code would not be
// reached. Two codes may share one text, as -28 and -46 do.
struct ResultRow {
    int code;
    const char* text;
};

// IHO S-63 data protection scheme: the SSE texts are prescribed wording, shown exactly as listed.
constexpr ResultRow kResults[] = {
    {4, "Skipped"},
    {3, "Finished"},
    {1, "Success, but no dataserver specified"},
    {0, "Success"},
    {-1, "Unspecified error"},
    {-2, "Invalid argument"},
    {-3, "Exception occurred"},
    {-6, "Checksum incorrect"},
    {-11, "System files not found!"},
    {-15, "Error initializing C-Map interfaces"},
    {-17, "Error in C-Map registry settings"},
    {-21, "SSE 03 - SA Signed Data Server Certificate is invalid"},
    {-22, "SSE 08 - SA Digital Certificate (X509) file incorrect format. A valid certificate can be obtained "
          "from the IHO website or your data supplier"},
    {-23, "SSE 07 - SA signed DS Certificate file is not available. A valid certificate can be obtained from "
          "the IHO website or your data supplier"},
    {-24, "SSE 06 - The SA Digital Certificate (X509) is invalid. The SA may have issued a new public key or "
          "the ENC may originate from another service. A new SA public key can be obtained from the IHO "
          "website or from your data supplier"},
    {-25, "SSE 05 - SA Digital Certificate (X509) file is not available. A valid certificate can be obtained "
          "from the IHO website or your data supplier"},
    {-26, "SSE 24 - ENC Signature format incorrect, contact your data supplier."},
    {-27, "ENC signature file not found"},
    {-28, "SSE 16 - ENC CRC value is incorrect. Contact your data supplier as ENC(s) may be corrupted or "
          "missing data."},
    {-29, "SSE 09 - ENC Signature is invalid"},
    {-30, "ENC file not found"},
    {-32, "ENC Edition number is invalid"},
    {-33, "ENC Update number is invalid"},
    {-35, "No valid chart data found in selected location"},
    {-36, "SERIAL.ENC file is invalid"},
    {-37, "This system does not support the S63 version of specified data"},
    {-39, "CATALOG.031 file is invalid"},
    {-40, "Critical unspecified error"},
    {-41, "Unable to initialize GeoDatabase components"},
    {-42, "SA digital certificate has not yet been trusted"},
    {-43, "Certificate has not yet been trusted"},
    {-46, "SSE 16 - ENC CRC value is incorrect. Contact your data supplier as ENC(s) may be corrupted or "
          "missing data."},
    {-47, "SSE 22 - Digital Certificate (X509) has expired. A new public key can be obtained from your data "
          "supplier."},
    {-48, "SSE 22 - SA Digital Certificate (X509) has expired. A new SA public key can be obtained from the "
          "IHO website or from your data supplier."},
    {-51, "SSE 02 - Format of SA Self Signed Key file is incorrect. A new SA public key can be obtained from "
          "the IHO website or from your data supplier."},
    {-56, "Error while performing a filesystem operation."},
    {-57, "Error in database of installed base media."},
    {-58, "STATUS.LST file is invalid."},
    {-59, "PRODUCTS.TXT file is invalid."},
    {-60, "SSE 23 - Non sequential update, previous update(s) missing try reloading from the base media. If "
          "the problem persists contact your data supplier."},
    {-63, "Aborted by user."},
    {-64, "Format error loading chart database status file."},
};

// The position of a row is the index callers receive, so a row inserted in the middle renumbers
// those after it. The array size is written out: one row too many does not compile, while a size
// larger than the list leaves rows with null pointers, which DataServerCode could not turn into a
// string.
struct DataServerRow {
    const char* code;
    // In the PE row the literal is split after \xED because a hexadecimal escape takes in every
    // hex digit that follows, and the next letter, "a", is one. \xF3 needs no split before "n".
    const char* name;
};

// IHO producer codes of the S-63 data servers. Windows-1252 bytes: 0xF3 is "ó", 0xED is "í".
constexpr std::array<DataServerRow, 32> kDataServers = {{
    {"PM", "Primar"},
    {"GB", "United Kingdom Hydrographic Office (AVCS)"},
    {"AU", "Australian Hydrographic Service"},
    {"AZ", "Azerbaijan Navy, Service of Navigation and Okeanography Service"},
    {"86", "Beijing Situo Ocean Information Technology Co., Ltd"},
    {"49", "ChartWorld GmbH & Co KG"},
    {"CL", "Chilean Hydrographic Office (SHOA)"},
    {"C1", "China Navigation Publications Press (NGD of the Chinese Navy)"},
    {"48", "C-MAP Norway AS / C-MAP India Pvt. Ltd."},
    {"31", "Datema Delfzijl"},
    {"PE", "Direcci\xF3n de Hidrograf\xED" "a y Navegaci\xF3n de la Marina"},
    {"RO", "Directia Hidrografica Maritima"},
    {"47", "ECC AS"},
    {"CN", "Electronic Navigational Chart Centre, China MSA"},
    {"IN", "Indian National Hydrographic Office (INHO)"},
    {"ID", "Indonesian Hydro-Oceanographic Office"},
    {"JP", "Japan Hydrographic & Oceanographic Dept."},
    {"81", "Japan Hydrographic Association"},
    {"44", "Kelvin Hughes"},
    {"50", "Maris"},
    {"MY", "National Hydrographic Centre"},
    {"KR", "National Oceanographic Research Institute (NORI)"},
    {"NO", "Norwegian Hydrographic Service"},
    {"TR", "Office of Navigation, Hydrography and Oceanography, Turkey"},
    {"PT", "Portuguese Hydrographic Office "},
    {"34", "Satlink"},
    {"7C", "SevenCs AG & Co KG"},
    {"TH", "Thailand Hydrographic Office"},
    {"2T", "Transas"},
    {"UA", "Ukraine State Hydrographic Service"},
    {"J7", "ChartCo OCEANS ENC Service"},
    {"6N", "Davodo"},
}};

}  // namespace

std::string S63ResultText(int code) {
    for (const auto& row : kResults)
        if (row.code == code) return row.text;
    // Reached when no row matches, for example with -4; a new code shows this text until it gets a
    // row in kResults.
    return "Unknown";
}

// Taken from the array, so the bounds checks below follow when the table grows.
int DataServerCount() { return static_cast<int>(kDataServers.size()); }

std::string DataServerCode(int index) {
    // Checked while index is still signed: -1 cast to std::size_t would become a huge subscript.
    // The -1 of a failed DataServerIndex can therefore be passed straight in and comes back as an
    // empty string.
    if (index < 0 || index >= DataServerCount()) return {};
    return kDataServers[static_cast<std::size_t>(index)].code;
}

std::string DataServerName(int index) {
    // Same range as in DataServerCode, so for one index both give a text or both give none.
    if (index < 0 || index >= DataServerCount()) return {};
    return kDataServers[static_cast<std::size_t>(index)].name;
}

// The whole view is compared with each code: "86" gives 4, but "GB " with a trailing blank gives
// -1, so text read from a file must be trimmed first.
int DataServerIndex(std::string_view code) {
    if (code.empty()) return -1;
    for (std::size_t i = 0; i < kDataServers.size(); ++i)
        if (code == kDataServers[i].code) return static_cast<int>(i);
    return -1;
}

}  // namespace orveld
