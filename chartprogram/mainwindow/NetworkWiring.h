// The main window's network ends in the program: creates the network endpoints and the remote command
// server when the start-up starts its servers, and fills the hooks through which the supervision (the
// minute's OpenNetworkInput, the FTP and station-link count-downs), the 100 ms tick (step 11's remote
// picture), the exit (CloseSockets) and the user-data and sensor parts reach them.
//
// Thread safety: main thread only.
//
// Example:
//   InstallNetworkEndpoints(form);   // once, after the main loop's objects exist
#pragma once

namespace orveld {

class TForm1;

void InstallNetworkEndpoints(TForm1& form);
// The start-up's server step: endpoints and remote server created from the settings read by then,
// the FTP server and the remote command server listening.
void StartNetworkServers(TForm1& form);

}  // namespace orveld
