// WeatherDLConfig: the transport settings of the data-centre control, read from and written into the
// control's configuration document (`Saved_Configuration`, "DCAM/configuration.xml" in the weather
// folder). Two layouts by ChartEngineVersion: A below 405, B from 405. The record keeps the parsed
// document and rewrites only the `value` attributes of the fields it knows, so everything else survives.
//
// The file holds the passwords: it is written with mode 0600, and no password reaches a log or a text.
//
// Thread safety: main thread only.
//
// Example:
//   WeatherDLConfig cfg;
//   if (cfg.LoadFile(weather / "DCAM" / "configuration.xml")) cfg.HTTPProxyPort = 8080;
//   cfg.SaveToFile(weather / "DCAM" / "configuration.xml");
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace orveld {

class Weather_Cfg_Main;

// The data centre's order address (its web-service address is the control's, dcam::kDefaultHttpHost).
inline constexpr const char* kDefaultOrderAddress = "weather-orders@datacentre.invalid";

class WeatherDLConfig {
public:
    WeatherDLConfig();
    ~WeatherDLConfig();
    WeatherDLConfig(const WeatherDLConfig&) = delete;
    WeatherDLConfig& operator=(const WeatherDLConfig&) = delete;

    // Every setting to its default, Loaded false, no document (a held one is freed).
    void SetDefaults();

    // Readers: false for a missing or unreadable file, an empty text or one that does not parse (then every
    // setting at its default and no document).
    bool LoadFile(const std::filesystem::path& path);
    bool ReadXml(const std::string& text);
    bool ReadXmlBefore405(const std::string& text);
    bool ReadXml405(const std::string& text);
    bool LoadFromFile(const std::filesystem::path& path) { return LoadFile(path); }
    bool FromXml(const std::string& text) { return ReadXml(text); }

    // Writers: the settings into the held document, then its text one tag a line; false without a document.
    bool ToXml(std::string& out);
    bool ToXml42(std::string& out);
    bool ToXml45(std::string& out);
    bool WriteXml(std::string& out) { return ToXml(out); }
    // Reads the file first when no document is held; writes with mode 0600.
    bool SaveToFile(const std::filesystem::path& path);

    std::int32_t ProtocolType;
    std::int32_t Host;
    std::int32_t Timeout;
    std::int32_t AttachmentSize;
    bool HttpAutoSendReceive;
    bool EnableBreakRecovery;
    std::int32_t HTTPProxyType;
    std::string HTTPProxyServer;
    std::int32_t HTTPProxyPort;
    std::int32_t HTTPProxyAuthType;
    std::string HTTPProxyUser;
    std::string HTTPProxyPassword;
    bool SmtpAutoSendReceive;
    std::int32_t POP3CheckReplyInterval;
    std::string ReplyToAddress;
    std::string SMTPServerName;
    std::int32_t SMTPServerPort;
    std::string SMTPUserName;
    std::string SMTPPassword;
    std::string POP3ServerName;
    std::int32_t POP3ServerPort;
    std::string POP3UserName;
    std::string POP3Password;
    std::string SendPath;
    std::string ReceivePath;
    bool FldRmAftDwnld;
    bool FileRmAftDwnld;
    std::string HttpHost;
    std::int32_t HttpCheckReplyInterval;
    std::string SmtpMailAddress;
    std::int32_t SmtpTimeout;
    std::int32_t SmtpAttachmentSize;
    std::string MapiMailAddress;
    std::int32_t MapiAttachmentSize;
    std::int32_t MapiCheckReplyInterval;
    std::int32_t FolderAttachmentSize;
    std::int32_t FileAttachmentSize;

    bool Loaded = false;
    std::unique_ptr<Weather_Cfg_Main> Document;

private:
    bool read(const std::string& text, bool layoutB);
    bool write(std::string& out, bool layoutB);
};

// Delphi's StrToIntDef(text, -1): blanks, a sign and decimal digits, or hex after "$", "x" or "0x".
[[nodiscard]] std::int32_t ConfigInteger(const std::string& text);

}  // namespace orveld
