// Feeds arbitrary bytes to the weather binding's document entry points (the first byte picks AcceptAny or
// one of the six roots), as the data-centre control's texts and the weather folder's files arrive. A
// document that reads must write, read back and write again to the same text, and a clone must write
// what its source writes.
#include "chartprogram/xmlbinding/WeatherxmlAcceptor.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace orveld;

std::unique_ptr<xmlBBase> accept(int which, xmlBContext* in)
{
    WeatherxmlAcceptor_& a = TheWeatherxmlAcceptor;
    switch (which % 7) {
    case 0: return a.AcceptAny(in);
    case 1: return a.AcceptSaved_Weather_Download_Subscription(in);
    case 2: return a.AcceptWeather_File_Info(in);
    case 3: return a.AcceptDCAM_Requests(in);
    case 4: return a.AcceptDataCenter_Requests(in);
    case 5: return a.AcceptSubscription(in);
    default: return a.AcceptSaved_Configuration(in);
    }
}

std::string written(const xmlBBase& e)
{
    xmlBStringBuffer out;
    e.Write(&out);
    return std::string(out.View());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const int which = data[0];
    xmlBStringContext in;
    in.AppendText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    std::unique_ptr<xmlBBase> root = accept(which, &in);
    if (!root) {
        if (!in.ErrorFlag()) __builtin_trap();   // a refused document always says why
        return 0;
    }
    const std::string once = written(*root);
    xmlBStringContext again;
    again.AppendText(std::string_view(once));
    std::unique_ptr<xmlBBase> reread = accept(which, &again);
    if (!reread || reread->typeId != root->typeId) __builtin_trap();
    if (written(*reread) != once) __builtin_trap();
    std::unique_ptr<xmlBBase> copy(root->Clone(nullptr));
    root.reset();
    if (!copy || written(*copy) != once) __builtin_trap();
    return 0;
}
