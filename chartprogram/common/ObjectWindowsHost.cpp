#include "chartprogram/common/ObjectWindowsHost.h"

namespace orveld {
namespace {

ObjectWindowsHost g_standIn;
ObjectWindowsHost* g_host = nullptr;

}  // namespace

ObjectWindowsHost& objectWindowsHost() { return g_host ? *g_host : g_standIn; }

void setObjectWindowsHost(ObjectWindowsHost* host) { g_host = host; }

}  // namespace orveld
