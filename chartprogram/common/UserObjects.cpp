/*
 * Keeps the installed pointer without owning it, and answers with one static do-nothing instance
 * while it is null.
 */
#include "chartprogram/common/UserObjects.h"

namespace orveld {
namespace {

UserObjects g_standIn;
UserObjects* g_installed = nullptr;

}  // namespace

UserObjects& userObjects() { return g_installed ? *g_installed : g_standIn; }

void setUserObjects(UserObjects* objects) { g_installed = objects; }

}  // namespace orveld
