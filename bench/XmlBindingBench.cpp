// Documents per second of the weather binding, read into the element tree and written, for a small
// request (DataCenter_Requests, about 0.5 KB) and a large transport configuration (Saved_Configuration,
// about 110 KB: 50 fields and 40 groups of 20 fields with items); in the same run libxml2's raw parse
// (xmlReadMemory, no network, no entity substitution) of the same texts as the baseline. Goal: reading at
// least as fast as libxml2's raw parse.
#include "chartprogram/xmlbinding/WeatherxmlAcceptor.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "chartprogram/xmlbinding/xmlBContext.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <string>

namespace {

using namespace orveld;

// Only ASCII characters, so the bytes are the same in the declared ISO-8859-1 as in UTF-8.
std::string requestText()
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
           "<DataCenter_Requests>"
           "<Admin><SystemId>7F3A-21C0-9B44</SystemId><OSName>Linux</OSName><OSVersion>6.1</OSVersion>"
           "<SWName>Orveld</SWName><SWVersion>4.7.0.11</SWVersion><Protocol>1</Protocol></Admin>"
           "<SentRequest Type=\"Data\" SendTime=\"2024-05-01T12:00:00Z\" id=\"5b1f0c2e\" "
           "Format=\"GRIB\"><Product Period=\"72\" TimeStep=\"3\" id=\"3\">"
           "<Coverage East=\"12.5\" North=\"62.25\" South=\"50.5\" West=\"-5.75\"/><Object id=\"1\"/><Object id=\"4\"/>"
           "<Object id=\"5\"/><Object id=\"9\"/><Object id=\"10\"/></Product></SentRequest></DataCenter_Requests>";
}

// One field element with `items` item children. The longest opening tag made here, for n = 849
// with the value 5943, is under 100 characters and so fits the buffer; snprintf would cut a longer
// one and leave broken XML.
std::string field(int n, int items)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "<field ID=\"Field%d\" caption=\"Setting number %d\" type=\"int\" mask=\"99999\" value=\"%d\">", n, n,
                  n * 7);
    std::string s = text;
    for (int i = 0; i < items; ++i) {
        std::snprintf(text, sizeof text, "<item ID=\"%d\" caption=\"Choice %d\" value=\"%d\"/>", i, i, i);
        s += text;
    }
    return s + "</field>";
}

std::string configurationText()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Saved_Configuration>";
    // Runs on through the groups so that every field ID is unique: the loose fields take 0 to 49,
    // the first group 50 to 69, the last 830 to 849.
    int n = 0;
    for (int i = 0; i < 50; ++i) s += field(n++, 0);
    for (int g = 0; g < 40; ++g) {
        s += "<group ID=\"Group" + std::to_string(g) + "\" caption=\"Transport group " + std::to_string(g) +
             "\" filter=\"\">";
        for (int i = 0; i < 20; ++i) s += field(n++, 1);
        s += "</group>";
    }
    return s + "</Saved_Configuration>";
}

// Accept is a pointer to a member function of the acceptor, so one body serves both document
// kinds. The parentheses around the .* expression are required, because a call binds tighter than
// .* does.
template <class Accept>
void readDocuments(benchmark::State& state, const std::string& text, Accept accept)
{
    for (auto _ : state) {
        // Each pass starts from a new context, so setting it up and handing it the text count
        // towards the reading time. The root goes out of scope within the pass too, so its
        // destruction is also timed.
        xmlBStringContext in;
        in.AppendText(std::string_view(text));
        auto root = (TheWeatherxmlAcceptor.*accept)(&in);
        if (!root) state.SkipWithError(in.ErrorText().c_str());
        benchmark::DoNotOptimize(root.get());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    // The size of the document, not a rate; SetBytesProcessed gives the throughput.
    state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
}

template <class Accept>
void writeDocuments(benchmark::State& state, const std::string& text, Accept accept)
{
    xmlBStringContext in;
    in.AppendText(std::string_view(text));
    // Parsed once ahead of the loop, so only writing is timed. The context stays alive as long as
    // the tree does.
    auto root = (TheWeatherxmlAcceptor.*accept)(&in);
    for (auto _ : state) {
        // A new buffer each pass, so the output of one pass is not appended to that of the one
        // before.
        xmlBStringBuffer out;
        root->Write(&out);
        benchmark::DoNotOptimize(out.text);
    }
    state.SetItemsProcessed(state.iterations());
}

void libxml2Parse(benchmark::State& state, const std::string& text)
{
    // Does the library's one-time set-up before the timing starts; otherwise the first parse would
    // carry it.
    xmlInitParser();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "doc.xml", nullptr, XML_PARSE_NONET);
        if (!doc) state.SkipWithError("libxml2 refused the document");
        benchmark::DoNotOptimize(doc);
        // Freeing is timed here as the tree's destruction is in readDocuments, and without it
        // every pass would leak a document.
        xmlFreeDoc(doc);
    }
    state.SetItemsProcessed(state.iterations());
}

// The text's root element must match the Accept function named beside it. The texts are built once
// per call, before the timed loop.
void BM_ReadDataCenterRequests(benchmark::State& s) { readDocuments(s, requestText(), &WeatherxmlAcceptor_::AcceptDataCenter_Requests); }
void BM_WriteDataCenterRequests(benchmark::State& s) { writeDocuments(s, requestText(), &WeatherxmlAcceptor_::AcceptDataCenter_Requests); }
void BM_Libxml2ParseDataCenterRequests(benchmark::State& s) { libxml2Parse(s, requestText()); }
void BM_ReadSavedConfiguration(benchmark::State& s) { readDocuments(s, configurationText(), &WeatherxmlAcceptor_::AcceptSaved_Configuration); }
void BM_WriteSavedConfiguration(benchmark::State& s) { writeDocuments(s, configurationText(), &WeatherxmlAcceptor_::AcceptSaved_Configuration); }
void BM_Libxml2ParseSavedConfiguration(benchmark::State& s) { libxml2Parse(s, configurationText()); }

// One number per call; the extreme exponents once took seconds of repeated multiplying, a plain
// number should cost about as much as one of them.
void readNumber(benchmark::State& state, const char* text)
{
    for (auto _ : state) {
        xmlBStringContext in;
        in.AppendText(text);
        benchmark::DoNotOptimize(in.ReadDouble());
    }
}
// Has whole digits, a fraction and a signed exponent, so each part of a number is read; its value
// is 1.2345678.
void BM_ReadDoublePlain(benchmark::State& s) { readNumber(s, "1234.5678e-3"); }
// The exponent still fits a 32-bit int (at most 2147483647), yet lies far beyond the range of a
// double, which ends near 1.8e308. The next one is as far below the smallest double.
void BM_ReadDoubleHugeExponent(benchmark::State& s) { readNumber(s, "1e2000000000"); }
void BM_ReadDoubleTinyExponent(benchmark::State& s) { readNumber(s, "1e-2000000000"); }

BENCHMARK(BM_ReadDoublePlain);
BENCHMARK(BM_ReadDoubleHugeExponent);
BENCHMARK(BM_ReadDoubleTinyExponent);
// Each read stands beside the libxml2 parse of the same text, so the pair the goal compares
// appears together in the report. The small documents keep the default nanoseconds; the large ones
// report microseconds.
BENCHMARK(BM_ReadDataCenterRequests);
BENCHMARK(BM_Libxml2ParseDataCenterRequests);
BENCHMARK(BM_WriteDataCenterRequests);
BENCHMARK(BM_ReadSavedConfiguration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libxml2ParseSavedConfiguration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteSavedConfiguration)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
