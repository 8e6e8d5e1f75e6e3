// Screenshots: SaveScreenshot copies the whole primary screen (the screen size recorded at start-up, from its
// top-left corner), not only the program's window, into a JPEG file named after the moment of capture in the
// Screens folder of the program folder: Screens/yymmddhhmmss.jpg from the PC's local time. Two captures in one
// second write the same name; the second replaces the first.
//
// The file is written in one piece (temporary file, then renamed): a capture that cannot be read or written
// (no screen, no Screens folder, a full disk) raises std::runtime_error with the reason and leaves nothing
// behind; the callers let the program's exception handling show it.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   orveld::SaveScreenshot();                       // Screens/210303140509.jpg
#pragma once

#include <QtGui/QImage>

#include <filesystem>
#include <string>

namespace orveld {

namespace os {
struct SystemTime;
}

// "Screens\yymmddhhmmss.jpg" (the year less 2000, two digits at least) for a local time.
[[nodiscard]] std::string ScreenshotFileName(const os::SystemTime& localTime);
// Writes the picture as a JPEG file (the image writer's default quality); raises std::runtime_error when the
// picture is empty or the file cannot be written, which then does not exist (or keeps its old content).
void SaveScreenshotImage(const QImage& picture, const std::filesystem::path& file);
// The screen now, into the file named after the local time now. Raises std::runtime_error on failure.
void SaveScreenshot();

}  // namespace orveld
