#include "chartprogram/common/UserDataHost.h"

namespace orveld {
namespace {

UserDataHost g_standIn;
UserDataHost* g_installed = nullptr;

}  // namespace

UserDataHost& userDataHost() { return g_installed ? *g_installed : g_standIn; }

void setUserDataHost(UserDataHost* host) { g_installed = host; }

}  // namespace orveld
