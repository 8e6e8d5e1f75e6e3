/*
 * Translates between the data centre's XML documents and the program's plain structures: requests
 * are parsed and written back with their state, and configurations are parsed into settings.
 * Requests come in two layouts, older and newer, which differ in element names, attribute names
 * and how dates are written. The parser records the layout in the document's form, and the writer
 * and SendTimeValue branch on it, so a document goes back out in the layout it came in. In the
 * request structure, -1 and the empty string stand for an absent optional value, and the writer
 * leaves such attributes out. The functions share no mutable state.
 */
#include "platform/dcam/DcamDocuments.h"

#include "platform/dcam/DcamXml.h"
#include "platform/os/Clock.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace orveld::dcam {

namespace {

// WriteStateDocument puts this in front of the dumped tree. The encoding it names is only text
// here: the document is returned as a std::string and nothing in this file converts it.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\r\n";
constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// Callers may pass null for why when they don't need the reason. It is written only on failure, so
// after a successful parse it still holds whatever the caller had in it.
void Fail(std::string* why, const char* text) {
    if (why) *why = text;
}

// Fills out as it goes, so after false the structure may be half filled and must be dropped, as
// ParseRequestDocument does by giving up on the whole request. Only the presence and readability
// of the numbers are checked: North below South, or a zero TimeStep, passes through to the
// callers.
bool ReadProduct(const xmlNode* p, RequestProduct& out) {
    auto period = IntAttr(p, "Period");
    auto step = IntAttr(p, "TimeStep");
    auto id = IntAttr(p, "id");
    if (!period || !step || !id) return false;
    out.period = *period;
    out.timeStep = *step;
    out.id = *id;
    const xmlNode* cov = FirstChildElement(p, "Coverage");
    if (!cov) return false;
    auto n = DoubleAttr(cov, "North"), s = DoubleAttr(cov, "South"), w = DoubleAttr(cov, "West"), e = DoubleAttr(cov, "East");
    if (!n || !s || !w || !e) return false;
    out.north = *n;
    out.south = *s;
    out.west = *w;
    out.east = *e;
    for (const xmlNode* o : ChildElements(p, "Object")) {
        auto oid = IntAttr(o, "id");
        if (!oid) return false;
        out.objectIds.push_back(*oid);
    }
    // A product without any Object asks for nothing, so it counts as malformed.
    return !out.objectIds.empty();
}

}  // namespace

// The length of 38 is 32 hex digits, 4 dashes and 2 braces. With the opening brace at index 0,
// groups of 8-4-4-4-12 digits put the dashes at 9, 14, 19 and 24. The size test comes first, so
// front, back and the loop never index past the end. Both letter cases are accepted.
bool IsBracedGuid(std::string_view t) {
    if (t.size() != 38 || t.front() != '{' || t.back() != '}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const bool dash = (i == 9 || i == 14 || i == 19 || i == 24);
        if (dash ? t[i] != '-' : !std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
    }
    return true;
}

// Works from the outside in: the root name, then the SentRequest element, then its attributes,
// then the products. The first missing or unreadable mandatory part ends it with a reason in why.
// Optional values that are absent or unreadable become -1 or an empty string instead of failing
// the request.
std::optional<RequestDocument> ParseRequestDocument(std::string_view utf8, std::string* why) {
    auto doc = ParseXml(utf8);
    if (!doc) {
        Fail(why, "The request is not a well-formed document.");
        return std::nullopt;
    }
    // The nodes belong to doc, so root and the pointers taken from it are good only until this
    // function returns.
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    RequestDocument out;
    // An older subscription has a root element of its own and carries no id, send time or
    // products. Those stay empty in the result, so a caller that needs a key for such a request
    // must make one itself.
    if (NameIs(root, "Subscription")) {
        out.kind = RequestKind::kSubscription;
        out.form = RequestForm::kOlder;
        out.state = IntAttr(root, "DCAM_State").value_or(-1);
        out.percentage = IntAttr(root, "Percentage").value_or(-1);
        out.error = Attr(root, "Error").value_or("");
        return out;
    }
    // Both root names are accepted on input, but WriteStateDocument writes only DCAM_Requests.
    if (!NameIs(root, "DCAM_Requests") && !NameIs(root, "DataCenter_Requests")) {
        Fail(why, "The document is not a data-centre request.");
        return std::nullopt;
    }
    const xmlNode* sent = FirstChildElement(root, "SentRequest");
    if (!sent) {
        Fail(why, "The request document holds no request.");
        return std::nullopt;
    }
    auto id = Attr(sent, "id");
    auto sendTime = Attr(sent, "SendTime");
    if (!id || !sendTime) {
        Fail(why, "The request lacks its id or send time.");
        return std::nullopt;
    }
    if (!IsBracedGuid(*id)) {
        Fail(why, "The request id is not a GUID.");
        return std::nullopt;
    }
    out.id = *id;
    out.sendTime = *sendTime;
    out.percentage = IntAttr(sent, "Percentage").value_or(-1);
    out.error = Attr(sent, "Error").value_or("");
    // The mere presence of Type marks the newer layout; its value isn't looked at. This has to be
    // settled before the state, start date and products are read, since their names or formats
    // depend on it.
    const bool newer = Attr(sent, "Type").has_value();
    out.form = newer ? RequestForm::kNewer : RequestForm::kOlder;
    if (newer) {
        out.state = IntAttr(sent, "State").value_or(-1);
        out.format = Attr(sent, "Format").value_or("");
        if (auto sd = Attr(sent, "StartDate")) out.startDate = ParseDateTimeText(*sd).value_or(-1.0);
    } else {
        out.state = IntAttr(sent, "DCAM_State").value_or(-1);
        out.startDate = DoubleAttr(sent, "StartDate").value_or(-1.0);
        // The older layout keeps its send time as a number, and that is checked here. A newer send
        // time is taken as it stands, so it may still turn out unreadable in SendTimeValue.
        if (!ParseDouble(out.sendTime)) {
            Fail(why, "The request's send time is not a number.");
            return std::nullopt;
        }
    }
    for (const xmlNode* p : ChildElements(sent, newer ? "Product" : "SentProduct")) {
        RequestProduct product;
        if (!ReadProduct(p, product)) {
            Fail(why, "A requested product lacks its period, time step, area or parameters.");
            return std::nullopt;
        }
        out.products.push_back(std::move(product));
    }
    // No products means different things in the two layouts. The newer one has no separate
    // subscription root, so an empty list is what marks a subscription; in the older one it is an
    // error, because its subscriptions were already handled above.
    if (out.products.empty()) {
        if (!newer) {
            Fail(why, "The request names no product.");
            return std::nullopt;
        }
        out.kind = RequestKind::kSubscription;
    }
    return out;
}

// The counterpart of ParseRequestDocument. An older subscription gets its own root and leaves
// early; everything else, including a newer subscription with its empty product list, goes through
// the SentRequest branch. The nodes are attached to doc, which frees them on return.
std::string WriteStateDocument(const RequestDocument& d) {
    XmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    auto node = [](xmlNode* parent, const char* name) {
        return xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
    };
    if (d.form == RequestForm::kOlder && d.kind == RequestKind::kSubscription) {
        xmlNode* root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("Subscription"));
        xmlDocSetRootElement(doc.get(), root);
        if (d.state >= 0) SetAttr(root, "DCAM_State", std::to_string(d.state));
        if (d.percentage >= 0) SetAttr(root, "Percentage", std::to_string(d.percentage));
        if (!d.error.empty()) SetAttr(root, "Error", d.error);
        // This declares the xsi prefix that the next attribute's name uses.
        SetAttr(root, "xmlns:xsi", kXsiNamespace);
        SetAttr(root, "xsi:noNamespaceSchemaLocation", "SubscriptionRequest.xsd");
        return kDeclaration + DumpNode(doc.get(), root);
    }
    const bool newer = d.form == RequestForm::kNewer;
    xmlNode* root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("DCAM_Requests"));
    xmlDocSetRootElement(doc.get(), root);
    xmlNode* sent = node(root, "SentRequest");
    // The parser recognises the newer layout by this attribute, so without it the document would
    // be read back as an older one.
    if (newer) SetAttr(sent, "Type", "Weather");
    SetAttr(sent, "SendTime", d.sendTime);
    SetAttr(sent, "id", d.id);
    if (d.percentage >= 0) SetAttr(sent, "Percentage", std::to_string(d.percentage));
    if (!d.error.empty()) SetAttr(sent, "Error", d.error);
    if (d.state >= 0) SetAttr(sent, newer ? "State" : "DCAM_State", std::to_string(d.state));
    // Values of -1 or less count as no start date, which matches the -1.0 the parser stores when
    // the attribute is missing or unreadable.
    if (d.startDate > -1.0) SetAttr(sent, "StartDate", newer ? FormatDateTimeText(d.startDate) : FormatNumber(d.startDate));
    if (newer && !d.format.empty()) SetAttr(sent, "Format", d.format);
    for (const RequestProduct& p : d.products) {
        xmlNode* pn = node(sent, newer ? "Product" : "SentProduct");
        SetAttr(pn, "Period", std::to_string(p.period));
        SetAttr(pn, "TimeStep", std::to_string(p.timeStep));
        SetAttr(pn, "id", std::to_string(p.id));
        xmlNode* cov = node(pn, "Coverage");
        SetAttr(cov, "East", FormatNumber(p.east));
        SetAttr(cov, "North", FormatNumber(p.north));
        SetAttr(cov, "South", FormatNumber(p.south));
        SetAttr(cov, "West", FormatNumber(p.west));
        for (int o : p.objectIds) SetAttr(node(pn, "Object"), "id", std::to_string(o));
    }
    return kDeclaration + DumpNode(doc.get(), root);
}

// Reads fixed positions, as in "2024-05-17T06:30:00Z": year at 0, month at 5, day at 8, hour at
// 11, minute at 14, second at 17. The separators aren't compared, and whatever follows the 19th
// character is ignored, including a zone suffix, so no zone shift is applied.
std::optional<double> ParseDateTimeText(std::string_view t) {
    if (t.size() < 19) return std::nullopt;
    auto field = [&](std::size_t pos, std::size_t len) -> int {
        int v = 0;
        for (std::size_t i = pos; i < pos + len; ++i) {
            // A non-digit makes the field -1, which the range checks below reject, so no separate
            // error flag is needed.
            if (!std::isdigit(static_cast<unsigned char>(t[i]))) return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const int y = field(0, 4), mo = field(5, 2), d = field(8, 2), h = field(11, 2), mi = field(14, 2), s = field(17, 2);
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    os::SystemTime st;
    st.year = static_cast<std::uint16_t>(y);
    st.month = static_cast<std::uint16_t>(mo);
    st.day = static_cast<std::uint16_t>(d);
    st.hour = static_cast<std::uint16_t>(h);
    st.minute = static_cast<std::uint16_t>(mi);
    st.second = static_cast<std::uint16_t>(s);
    const double v = os::toDateValue(st);
    // A day that the month does not have (31 April) comes back as another date: refuse it.
    const os::SystemTime back = os::fromDateValue(v);
    // Comparing day and month is enough: a day of at most 31 that overruns its month lands in the
    // next one, so the month always differs.
    if (back.day != st.day || back.month != st.month) return std::nullopt;
    return v;
}

std::string FormatDateTimeText(double oleDate) {
    // Rounds to a whole second first, because a day fraction is seldom exact in binary. For
    // example 0.249999 of a day is 21599.91 seconds, which becomes 21600 and prints as 06:00:00.
    const os::SystemTime t = os::fromDateValue(std::round(oleDate * 86400.0) / 86400.0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02uZ", unsigned{t.year}, unsigned{t.month}, unsigned{t.day},
                  unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second});
    return buf;
}

// Hides the layout difference from callers. The result can be empty for a newer document, whose
// send time was not checked when it was parsed.
std::optional<double> SendTimeValue(const RequestDocument& doc) {
    if (doc.form == RequestForm::kOlder) return ParseDouble(doc.sendTime);
    return ParseDateTimeText(doc.sendTime);
}

// The filter of each outermost group equals the ProtocolType value it belongs to, for instance 4
// for the shared folder. ParseConfigurationDocument looks settings up by the field IDs, so an ID
// changed here must be changed there too. The mail and MAPI fields are carried in the document but
// not read by that parser. The host is inserted without escaping, so the default must not contain
// XML special characters.
std::string DefaultConfigurationDocument() {
    // The newer layout, as the program writes it back: a field per setting, grouped by transport.
    std::string host = kDefaultHttpHost;
    return std::string(
               "<Saved_Configuration>\r\n"
               "<field ID=\"ProtocolType\" caption=\"Protocol\" type=\"list\" value=\"1\">\r\n"
               "<item ID=\"1\" caption=\"Internet (HTTP)\" value=\"1\"/>\r\n"
               "<item ID=\"2\" caption=\"E-mail (SMTP/POP3)\" value=\"2\"/>\r\n"
               "<item ID=\"3\" caption=\"E-mail (MAPI)\" value=\"3\"/>\r\n"
               "<item ID=\"4\" caption=\"Shared folder\" value=\"4\"/>\r\n"
               "<item ID=\"5\" caption=\"Files carried by hand\" value=\"5\"/>\r\n"
               "</field>\r\n"
               "<group ID=\"HTTPGroup\" caption=\"Internet\" filter=\"1\">\r\n"
               "<field ID=\"HttpHost\" caption=\"Data centre address\" type=\"string\" value=\"") +
           host +
           "\"/>\r\n"
           "<field ID=\"HttpTimeout\" caption=\"Timeout (s)\" type=\"int\" value=\"30\"/>\r\n"
           "<field ID=\"HttpAutoSendReceive\" caption=\"Send and receive automatically\" type=\"bool\" value=\"true\"/>\r\n"
           "<field ID=\"EnableBreakRecovery\" caption=\"Resume broken transfers\" type=\"bool\" value=\"true\"/>\r\n"
           "<field ID=\"HttpCheckReplyInterval\" caption=\"Reply check interval\" type=\"int\" value=\"20\"/>\r\n"
           "<field ID=\"HTTPProxyType\" caption=\"Proxy\" type=\"int\" value=\"0\"/>\r\n"
           "<group ID=\"HTTPProxy\" caption=\"Proxy\" filter=\"3\">\r\n"
           "<field ID=\"HTTPProxyServer\" caption=\"Server\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"HTTPProxyPort\" caption=\"Port\" type=\"int\" value=\"3128\"/>\r\n"
           "<field ID=\"HTTPProxyAuthType\" caption=\"Login\" type=\"int\" value=\"2\"/>\r\n"
           "<group ID=\"HTTPProxyCredentials\" caption=\"Credentials\" filter=\"1\">\r\n"
           "<field ID=\"HTTPProxyUser\" caption=\"User\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"HTTPProxyPassword\" caption=\"Password\" type=\"password\" value=\"\"/>\r\n"
           "</group>\r\n"
           "</group>\r\n"
           "</group>\r\n"
           "<group ID=\"SMTPPOP3Group\" caption=\"E-mail\" filter=\"2\">\r\n"
           "<field ID=\"SmtpMailAddress\" caption=\"Data centre address\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"SmtpTimeout\" caption=\"Timeout (s)\" type=\"int\" value=\"30\"/>\r\n"
           "<field ID=\"SmtpAutoSendReceive\" caption=\"Send and receive automatically\" type=\"bool\" value=\"true\"/>\r\n"
           "<field ID=\"POP3CheckReplyInterval\" caption=\"Reply check interval\" type=\"int\" value=\"5\"/>\r\n"
           "<field ID=\"SmtpAttachmentSize\" caption=\"Largest attachment (kB)\" type=\"int\" value=\"1000\"/>\r\n"
           "<group ID=\"SMTP\" caption=\"SMTP\" filter=\"2\">\r\n"
           "<field ID=\"ReplyToAddress\" caption=\"Reply to\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"SMTPServerName\" caption=\"Server\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"SMTPServerPort\" caption=\"Port\" type=\"int\" value=\"25\"/>\r\n"
           "<field ID=\"SMTPUserName\" caption=\"User\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"SMTPPassword\" caption=\"Password\" type=\"password\" value=\"\"/>\r\n"
           "</group>\r\n"
           "<group ID=\"POP3\" caption=\"POP3\" filter=\"2\">\r\n"
           "<field ID=\"POP3ServerName\" caption=\"Server\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"POP3ServerPort\" caption=\"Port\" type=\"int\" value=\"110\"/>\r\n"
           "<field ID=\"POP3UserName\" caption=\"User\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"POP3Password\" caption=\"Password\" type=\"password\" value=\"\"/>\r\n"
           "</group>\r\n"
           "</group>\r\n"
           "<group ID=\"MAPIGroup\" caption=\"MAPI\" filter=\"3\">\r\n"
           "<field ID=\"MapiMailAddress\" caption=\"Data centre address\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"MapiAttachmentSize\" caption=\"Largest attachment (kB)\" type=\"int\" value=\"1000\"/>\r\n"
           "<field ID=\"MapiCheckReplyInterval\" caption=\"Reply check interval\" type=\"int\" value=\"5\"/>\r\n"
           "</group>\r\n"
           "<group ID=\"FOLDERGroup\" caption=\"Shared folder\" filter=\"4\">\r\n"
           "<field ID=\"SendPath\" caption=\"Send folder\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"ReceivePath\" caption=\"Receive folder\" type=\"string\" value=\"\"/>\r\n"
           "<field ID=\"FolderAttachmentSize\" caption=\"Largest attachment (kB)\" type=\"int\" value=\"1000\"/>\r\n"
           "</group>\r\n"
           "<group ID=\"FILEGroup\" caption=\"Files\" filter=\"5\">\r\n"
           "<field ID=\"FileAttachmentSize\" caption=\"Largest attachment (kB)\" type=\"int\" value=\"1000\"/>\r\n"
           "</group>\r\n"
           "</Saved_Configuration>\r\n";
}

namespace {

// Flattens the nested groups into one map from ID to value. Group filters are ignored, so the
// settings of transports that aren't selected are collected as well. When an ID occurs twice, the
// first in document order wins; a field without a value is stored as an empty string.
void CollectFields(const xmlNode* parent, std::map<std::string, std::string>& out) {
    for (const xmlNode* c : ChildElements(parent)) {
        if (NameIs(c, "field")) {
            auto id = Attr(c, "ID");
            if (id && !out.count(*id)) out[*id] = Attr(c, "value").value_or("");
        } else if (NameIs(c, "group")) {
            CollectFields(c, out);
        }
    }
}

// Only these spellings are recognised. Anything else, an empty value included, keeps the fallback,
// which the caller sets to the current setting.
bool ParseBool(const std::string& v, bool fallback) {
    if (v == "true" || v == "1" || v == "True" || v == "TRUE") return true;
    if (v == "false" || v == "0" || v == "False" || v == "FALSE") return false;
    return fallback;
}

}  // namespace

// Fails only when the text isn't well-formed or the root is another element. A missing field, or a
// number or boolean that can't be read, leaves the setting at its default. ProtocolType and the
// proxy numbers aren't range checked here.
std::optional<DcamSettings> ParseConfigurationDocument(std::string_view utf8) {
    auto doc = ParseXml(utf8);
    if (!doc) return std::nullopt;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!NameIs(root, "Saved_Configuration")) return std::nullopt;
    std::map<std::string, std::string> f;
    CollectFields(root, f);
    DcamSettings s;
    s.httpHost = kDefaultHttpHost;
    auto intField = [&](const char* id, int& target) {
        if (auto it = f.find(id); it != f.end()) target = ParseInt(it->second).value_or(target);
    };
    auto textField = [&](const char* id, std::string& target) {
        if (auto it = f.find(id); it != f.end()) target = it->second;
    };
    auto boolField = [&](const char* id, bool& target) {
        if (auto it = f.find(id); it != f.end()) target = ParseBool(it->second, target);
    };
    intField("ProtocolType", s.protocolType);
    // The order matters: HttpTimeout is read after Timeout and overrides it. With Timeout 60 and
    // HttpTimeout 45 the result is 45; with Timeout alone, or an unreadable HttpTimeout, it stays
    // 60.
    intField("Timeout", s.timeoutSeconds);
    intField("HttpTimeout", s.timeoutSeconds);
    textField("HttpHost", s.httpHost);
    // A field that is present but empty has just overwritten the default host, so it is put back.
    if (s.httpHost.empty()) s.httpHost = kDefaultHttpHost;
    boolField("HttpAutoSendReceive", s.httpAutoSendReceive);
    intField("HTTPProxyType", s.proxyType);
    textField("HTTPProxyServer", s.proxyServer);
    intField("HTTPProxyPort", s.proxyPort);
    intField("HTTPProxyAuthType", s.proxyAuthType);
    textField("HTTPProxyUser", s.proxyUser);
    textField("HTTPProxyPassword", s.proxyPassword);
    textField("SendPath", s.sendPath);
    textField("ReceivePath", s.receivePath);
    boolField("FldRmAftDwnld", s.removeRepliesAfterDownload);
    // Zero or a negative number is not usable as a timeout and becomes 30 seconds, the same value
    // the default document carries.
    if (s.timeoutSeconds <= 0) s.timeoutSeconds = 30;
    return s;
}

}  // namespace orveld::dcam
