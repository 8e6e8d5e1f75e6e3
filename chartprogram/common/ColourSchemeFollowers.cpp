#include "chartprogram/common/ColourSchemeFollowers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace orveld {

namespace {

// A child of the window that holds its colouring function; it leaves the list when the window goes.
class SchemeFollower final : public QObject {
public:
    SchemeFollower(QWidget* owner, std::function<void()> apply);
    ~SchemeFollower() override;
    void Apply();

private:
    std::function<void()> m_apply;
    bool m_applying = false;
};

std::vector<SchemeFollower*>& followers() {
    static std::vector<SchemeFollower*> list;
    return list;
}

SchemeFollower::SchemeFollower(QWidget* owner, std::function<void()> apply) : QObject(owner), m_apply(std::move(apply)) {
    followers().push_back(this);
}

SchemeFollower::~SchemeFollower() {
    auto& list = followers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void SchemeFollower::Apply() {
    // A colouring that sets a palette or shows a window must not run itself again on the way.
    if (m_applying || !m_apply) return;
    m_applying = true;
    m_apply();
    m_applying = false;
}

}  // namespace

void FollowColourScheme(QWidget* owner, std::function<void()> apply) {
    if (owner == nullptr || !apply) return;
    new SchemeFollower(owner, std::move(apply));
}

void ColourSchemeChanged() {
    // The program's new palette reaches the windows by posted events: delivered first, each window's own
    // palette is the new one when it colours itself from it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    // A colouring may build or close a window: each follower is looked up again before it runs.
    std::vector<QPointer<SchemeFollower>> now;
    for (SchemeFollower* f : followers()) now.emplace_back(f);
    for (const QPointer<SchemeFollower>& f : now)
        if (f) f->Apply();
}

}  // namespace orveld
