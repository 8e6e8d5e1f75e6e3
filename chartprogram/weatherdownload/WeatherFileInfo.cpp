/*
 * Writes the description record of a weather file as an XML document and reads one back, in memory
 * or on disk. ToXml copies the fields into an element tree and serialises it; FromXml runs the
 * text through the acceptor and copies the values it finds into the record. SaveToFile and
 * LoadFromFile only add the file step around these two. Both conversions turn an exception into a
 * false result, and SortWeatherFiles orders a list by the send times.
 */
#include "chartprogram/weatherdownload/WeatherFileInfo.h"

#include "chartprogram/weatherdownload/WeatherRequests.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/WeatherxmlAcceptor.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"

#include <algorithm>
#include <system_error>

namespace orveld {

bool WeatherFileInfo::ToXml(std::string& out) const
{
    try {
        auto root = std::make_unique<Weather_File_Info>();
        root->SetHeader(kWeatherDocumentDeclaration);
        root->SetFileName(FileName);
        double t = 0;
        // A date that WholeSecondsOleDate refuses goes out as 0.0, so the element still carries a
        // number.
        root->SendTime = WholeSecondsOleDate(SendTime, t) ? t : 0.0;
        root->StartDate = WholeSecondsOleDate(StartDate, t) ? t : 0.0;
        root->SetDescription(Description);
        root->SetName(Name);
        root->Period = Period;
        root->TimeStep = TimeStep;
        auto c = std::make_unique<Weather_Req_Coverage>();
        c->North = North;
        c->South = South;
        c->West = West;
        c->East = East;
        root->SetCoverage(std::move(c));
        for (const WeatherSub_Object& o : Objects) {
            auto e = std::make_unique<Weather_Sub_Object>();
            e->SetName(o.name);
            e->SetDescription(o.description);
            e->Weight = o.weight;
            e->HeaderWeight = o.headerWeight;
            e->id = o.id;
            root->AddObject(std::move(e));
        }
        xmlBStringBuffer buffer;
        root->Write(&buffer);
        std::string text;
        for (char ch : buffer.View()) {
            text += ch;
            if (ch == '>') text += "\r\n";
        }
        // Assigned last, so a failure on the way leaves the caller's string as it was.
        out = std::move(text);
        return true;
    } catch (...) {
        return false;
    }
}

bool WeatherFileInfo::SaveToFile(const std::filesystem::path& path) const
{
    std::string text;
    return ToXml(text) && SaveUnicodeTextFile(path, text);
}

bool WeatherFileInfo::FromXml(const std::string& text)
{
    try {
        if (text.empty()) return false;
        xmlBStringContext in;
        in.AppendText(text);
        const auto doc = TheWeatherxmlAcceptor.AcceptWeather_File_Info(&in);
        if (!doc) return false;
        // A text the document lacks leaves the field as it was. Call Clear before reusing a
        // record, or older names and the objects already in the list stay beside the new ones.
        if (doc->FileName) FileName = *doc->FileName;
        if (doc->Name) Name = *doc->Name;
        if (doc->Description) Description = *doc->Description;
        Period = doc->Period;
        TimeStep = doc->TimeStep;
        double t = 0;
        // Taken over only on success: an unconvertible time leaves the earlier value, -1.0 in a
        // fresh record.
        if (WholeSecondsOleDate(doc->SendTime, t)) SendTime = t;
        if (WholeSecondsOleDate(doc->StartDate, t)) StartDate = t;
        if (doc->Coverage) {
            North = doc->Coverage->North;
            South = doc->Coverage->South;
            West = doc->Coverage->West;
            East = doc->Coverage->East;
        }
        for (int i = 0; i < doc->ObjectCount(); ++i) {
            const Weather_Sub_Object* e = doc->GetObject(i);
            if (e == nullptr) continue;
            WeatherSub_Object o;
            if (e->Name) o.name = *e->Name;
            if (e->Description) o.description = *e->Description;
            o.weight = e->Weight;
            o.headerWeight = e->HeaderWeight;
            o.id = e->id;
            Objects.push_back(std::move(o));
        }
        Loaded = true;
        return true;
    } catch (...) {
        return false;
    }
}

bool WeatherFileInfo::LoadFromFile(const std::filesystem::path& path)
{
    return LoadWeatherDocument(path, Loaded, [this](const std::string& text) { return FromXml(text); });
}

void SortWeatherFiles(std::vector<WeatherFileInfo>& files)
{
    // The strict > keeps files with equal times in their existing order and puts records still at
    // -1.0 behind those with later dates.
    std::stable_sort(files.begin(), files.end(), [](const WeatherFileInfo& a, const WeatherFileInfo& b) { return a.SendTime > b.SendTime; });
}

}  // namespace orveld
