/*
 * Turns the text of a weather document into a tree of element objects, starting from one of six
 * known root names. A named entry point goes through acceptRoot, while AcceptAny works out the
 * root name letter by letter; both end in the same read operations. A read operation takes a new
 * instance from the factory and lets it read itself from the context, which carries the position
 * and the error state through the whole run. The caller gets an owned root, or null with the error
 * left in the context.
 */
#include "chartprogram/xmlbinding/WeatherxmlAcceptor.h"

#include <new>
#include <string>

namespace orveld {

// Constructed during static initialization, so static initializers in other source files cannot
// count on it being ready.
WeatherxmlAcceptor_ TheWeatherxmlAcceptor;

namespace {

// The nothrow form yields null when memory is short, which readElement turns into a recorded error
// instead of a bad_alloc passing through the parser.
template <class T>
std::unique_ptr<T> make()
{
    return std::unique_ptr<T>(new (std::nothrow) T());
}

// The read operation of a class: a new instance reads itself; on error it is destroyed.
template <class T>
std::unique_ptr<T> readElement(xmlBContext* in, std::unique_ptr<T> element, const char* className)
{
    if (!element) {
        in->SetError((std::string("Cannot allocate an instance of ") + className).c_str());
        return nullptr;
    }
    // Read's return value is not used, because the context's flag also tells of an error recorded
    // before this call.
    element->Read(in);
    if (in->ErrorFlag()) return nullptr;
    return element;
}

void step(xmlBContext* in)
{
    in->Advance();
    in->CheckNotAtEnd();
}

template <class T>
void keepHeader(xmlBContext* in, T* root, int start, int rootStart)
{
    // Equal positions mean that nothing stood before the root, and the header stays unset. With
    // start 0 and the root's '<' at 22, the 22 characters from 0 to 21 are kept.
    if (root && start < rootStart) root->SetHeader(in->Substring(start, rootStart - start));
}

// A document entry point: skip the prolog, match the root tag, read the root, keep the prolog.
template <class T, class ReadOperation>
std::unique_ptr<T> acceptRoot(WeatherxmlAcceptor_& acceptor, xmlBContext* in, const char* openText, ReadOperation read)
{
    const int start = in->GetPosition();
    if (in->SkipWhitespace()) return nullptr;
    const int rootStart = in->GetPosition();
    if (!in->MatchString(openText)) {
        in->SetErrorFormat("String expected: %s\n", openText);
        return nullptr;
    }
    // MatchString has compared only the beginning of the name, so Subscriptions would pass for
    // Subscription without this test; here the trailing 's' rejects it.
    if (xmlBContext::IsLetterOrDigit(in->Current())) {
        in->SetError("White space expected after TAG");
        return nullptr;
    }
    // The pointer names a virtual member, so an override in a derived acceptor is the one that
    // runs.
    std::unique_ptr<T> root = (acceptor.*read)(in);
    keepHeader(in, root.get(), start, rootStart);
    return root;
}

}  // namespace

#define WX_NEW(Class) \
    std::unique_ptr<Class> WeatherxmlFactory::New##Class() { return make<Class>(); }
WX_NEW(Weather_Sub_Coverage)
WX_NEW(Weather_Sub_Object)
WX_NEW(Weather_Sub_Period)
WX_NEW(Weather_Sub_TimeStep)
WX_NEW(Weather_Sub_Product)
WX_NEW(Weather_Sub)
WX_NEW(Weather_Sub_Main)
WX_NEW(Weather_File_Info)
WX_NEW(Weather_Req_Coverage)
WX_NEW(Weather_Req_Object)
WX_NEW(Weather_Req_SentProduct)
WX_NEW(Weather_Req_SentRequest)
WX_NEW(Weather_Req_Main)
WX_NEW(Weather_Req_Product)
WX_NEW(Weather_Req_SentRequest_New)
WX_NEW(Weather_Req_Admin)
WX_NEW(Weather_Req_Main_New)
WX_NEW(Weather_Sub_Req_Main)
WX_NEW(Weather_Cfg_Group)
WX_NEW(Weather_Cfg_Item)
WX_NEW(Weather_Cfg_Field)
WX_NEW(Weather_Cfg_Main)
#undef WX_NEW

// The weather binding numbers its entity messages 145 ("&a" then neither 'm' nor 'p') and 146.
WeatherxmlAcceptor_::WeatherxmlAcceptor_() : WeatherxmlAcceptor_(std::make_unique<WeatherxmlFactory>()) {}

// Takes ownership of the factory, which must not be null, since the generated read operations call
// through it untested.
WeatherxmlAcceptor_::WeatherxmlAcceptor_(std::unique_ptr<WeatherxmlFactory> factory)
    : xmlBAcceptor(145, 146), m_factory(std::move(factory))
{
}

WeatherxmlAcceptor_::~WeatherxmlAcceptor_() = default;

#define WX_READ(Class) \
    std::unique_ptr<Class> WeatherxmlAcceptor_::Read##Class(xmlBContext* in) \
    { \
        return readElement(in, m_factory->New##Class(), #Class); \
    }
WX_READ(Weather_Sub_Coverage)
WX_READ(Weather_Sub_Object)
WX_READ(Weather_Sub_Period)
WX_READ(Weather_Sub_TimeStep)
WX_READ(Weather_Sub_Product)
WX_READ(Weather_Sub)
WX_READ(Weather_Sub_Main)
WX_READ(Weather_File_Info)
WX_READ(Weather_Req_Coverage)
WX_READ(Weather_Req_Object)
WX_READ(Weather_Req_SentProduct)
WX_READ(Weather_Req_SentRequest)
WX_READ(Weather_Req_Main)
WX_READ(Weather_Req_Product)
WX_READ(Weather_Req_SentRequest_New)
WX_READ(Weather_Req_Admin)
WX_READ(Weather_Req_Main_New)
WX_READ(Weather_Sub_Req_Main)
WX_READ(Weather_Cfg_Group)
WX_READ(Weather_Cfg_Item)
WX_READ(Weather_Cfg_Field)
WX_READ(Weather_Cfg_Main)
#undef WX_READ

std::unique_ptr<Weather_Sub_Main> WeatherxmlAcceptor_::AcceptSaved_Weather_Download_Subscription(xmlBContext* in)
{
    return acceptRoot<Weather_Sub_Main>(*this, in, "<Saved_Weather_Download_Subscription",
                                        &WeatherxmlAcceptor_::ReadWeather_Sub_Main);
}

std::unique_ptr<Weather_File_Info> WeatherxmlAcceptor_::AcceptWeather_File_Info(xmlBContext* in)
{
    return acceptRoot<Weather_File_Info>(*this, in, "<Weather_File_Info", &WeatherxmlAcceptor_::ReadWeather_File_Info);
}

std::unique_ptr<Weather_Req_Main> WeatherxmlAcceptor_::AcceptDCAM_Requests(xmlBContext* in)
{
    return acceptRoot<Weather_Req_Main>(*this, in, "<DCAM_Requests", &WeatherxmlAcceptor_::ReadWeather_Req_Main);
}

std::unique_ptr<Weather_Req_Main_New> WeatherxmlAcceptor_::AcceptDataCenter_Requests(xmlBContext* in)
{
    return acceptRoot<Weather_Req_Main_New>(*this, in, "<DataCenter_Requests",
                                            &WeatherxmlAcceptor_::ReadWeather_Req_Main_New);
}

std::unique_ptr<Weather_Sub_Req_Main> WeatherxmlAcceptor_::AcceptSubscription(xmlBContext* in)
{
    return acceptRoot<Weather_Sub_Req_Main>(*this, in, "<Subscription", &WeatherxmlAcceptor_::ReadWeather_Sub_Req_Main);
}

std::unique_ptr<Weather_Cfg_Main> WeatherxmlAcceptor_::AcceptSaved_Configuration(xmlBContext* in)
{
    return acceptRoot<Weather_Cfg_Main>(*this, in, "<Saved_Configuration", &WeatherxmlAcceptor_::ReadWeather_Cfg_Main);
}

// Works as a decision tree: a letter that tells roots apart is consumed by step, and a stretch
// without a choice is compared by rest. Saved_Configuration goes '<', 'S', 'a', "ved_", 'C',
// "onfiguration", which leaves the context just behind the name, where the read operation starts.
std::unique_ptr<xmlBBase> WeatherxmlAcceptor_::AcceptAny(xmlBContext* in)
{
    const int start = in->GetPosition();
    if (in->SkipWhitespace()) return nullptr;
    const int rootStart = in->GetPosition();
    if (in->Current() != '<') {
        in->SetError("Other character expected (162)");
        return nullptr;
    }
    step(in);
    // A mismatch only records the error; the code after it still runs, and readElement returns
    // null because the flag is set.
    auto rest = [in](const char* remainder) {
        if (!in->MatchString(remainder)) in->SetErrorFormat("String expected: %s\n", remainder);
    };
    // Generic over the root type, so that the header is set through the concrete class before the
    // pointer becomes one to xmlBBase. A null root passes through unchanged.
    auto finish = [&](auto root) -> std::unique_ptr<xmlBBase> {
        keepHeader(in, root.get(), start, rootStart);
        return root;
    };
    switch (in->Current()) {
    case 'D':
        step(in);
        if (in->Current() == 'C') {
            step(in);
            rest("AM_Requests");
            return finish(ReadWeather_Req_Main(in));
        }
        if (in->Current() == 'a') {
            step(in);
            rest("taCenter_Requests");
            return finish(ReadWeather_Req_Main_New(in));
        }
        in->SetError("Other character expected (160)");
        return nullptr;
    // Three roots share the 'S': the next letter splits off Subscription, and the letter behind
    // "Saved_" tells the other two apart.
    case 'S':
        step(in);
        if (in->Current() == 'a') {
            step(in);
            rest("ved_");
            if (in->Current() == 'C') {
                step(in);
                rest("onfiguration");
                return finish(ReadWeather_Cfg_Main(in));
            }
            if (in->Current() == 'W') {
                step(in);
                rest("eather_Download_Subscription");
                return finish(ReadWeather_Sub_Main(in));
            }
            in->SetError("Other character expected (155)");
            return nullptr;
        }
        if (in->Current() == 'u') {
            step(in);
            rest("bscription");
            return finish(ReadWeather_Sub_Req_Main(in));
        }
        in->SetError("Other character expected (156)");
        return nullptr;
    case 'W':
        step(in);
        rest("eather_File_Info");
        return finish(ReadWeather_File_Info(in));
    default:
        in->SetError("Other character expected (161)");
        return nullptr;
    }
}

}  // namespace orveld
