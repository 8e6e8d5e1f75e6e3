// Confidence of authenticity of a read medium: the certificates found on it compared with the installed
// ones, one cell signature searched for that verifies, and the outcome summed to a score from -1 to 10:
//   +1 known data server (set while the SERIAL file is read)   +1 IHO.CRT equals the installed SA's
//   +1 PRIMAR.CRT equals a usable installed certificate
//   +7 a cell verifies with the SA  /  +4 with another installed certificate  /  +2 with PRIMAR.CRT's key
//   -1 nothing verified and the last attempt found no signature file
// The key of the medium's own PRIMAR.CRT lives only in that medium's record: it is never stored and is
// gone with the next reading.
//
// Thread safety: no lock; one medium record per call, on the caller's thread.
//
// Example:
//   log("Confidence is " + ConfidenceText(medium));
//   DescribeConfidence(medium, &lines);
#pragma once

#include <string>
#include <vector>

namespace orveld {

struct S63_CD;

// The pass run at the end of ReadMediaContents: sets Authenticated, the rule flags and adds their points.
void AuthenticateMedium(S63_CD& medium);

// "Low", "Medium" (score above 3) or "High" (above 5) as "%s (%d)".
[[nodiscard]] std::string ConfidenceText(const S63_CD& medium);
// One line per rule with its points; nothing without lines or the medium's manager.
void DescribeConfidence(const S63_CD& medium, std::vector<std::string>* lines);
// Who signed the data: empty when not authenticated; the data-server table's name of a known code; else
// the installed certificate's name when one verified; else the code itself.
[[nodiscard]] std::string MediaSignerName(const S63_CD& medium);

}  // namespace orveld
