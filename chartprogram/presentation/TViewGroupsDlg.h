// TViewGroupsDlg, "Chart viewing groups": the S-52 viewing-group tree as a tree view in which each group
// carries an on/off picture. A press on a picture switches the group with its whole sub-tree off (-1) or on
// (0) in the stored override set of the main window's display selection (ClassOverrideSets), and the
// window then marks the sets for saving (ChartSettingsChanged) and asks the main window to hand the set to
// the main chart view (ClassOverridesPending, ChartSettingsDelay 2). "Reset" switches every group on. The
// hint of a group names the S-57 acronyms of its classes. The window never talks to a chart view itself.
//
// The window keeps its own copy of the tree (Groups), built again only when the display selection names
// another set (LoadedSet); the pictures in GroupImages are recoloured from the unchanged pattern in
// GroupImagesX by SetColors.
//
// Thread safety: main (GUI) thread only. Reaches the main window through presentationHost().
//
// Example:
//   TViewGroupsDlg dlg;
//   dlg.show();                              // FormShow: placed, tree built from the current set
//   dlg.RefreshGroupImages();                // after the main window picked another user display set
#pragma once

#include "chartprogram/common/ImageList.h"
#include "chartprogram/presentation/ViewingGroups.h"

#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <cstdint>

class QPushButton;

namespace orveld {

class TViewGroupsDlg;

// The group tree of the dialog: hands presses, moves and tool-tip requests to the dialog and knows where
// a node's picture lies.
class TGroupTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TGroupTree(TViewGroupsDlg* owner);
    // The picture's rectangle of a node in viewport coordinates; empty for no node.
    [[nodiscard]] QRect pictureRect(QTreeWidgetItem* item) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    TViewGroupsDlg* m_owner;
};

class TViewGroupsDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 16;
    static constexpr int kPictureHeight = 15;

    explicit TViewGroupsDlg(QWidget* owner = nullptr);
    ~TViewGroupsDlg() override;

    // Controls.
    QWidget* PanelBottom = nullptr;
    QPushButton* ButtonReset = nullptr;
    QPushButton* ButtonClose = nullptr;
    TGroupTree* GroupTree = nullptr;
    TImageList GroupImages{kPictureWidth, kPictureHeight, 2};
    TImageList GroupImagesX{kPictureWidth, kPictureHeight, 2};

    // Fields.
    QTreeWidgetItem* HintNode = nullptr;   // not owned: the node whose hint was set last
    TMapViewingGroup Groups;               // the window's own copy of the tree
    std::int32_t LoadedSet = -1;           // the stored set Groups was built from; -1 none yet

    void FormShow();
    void FormHide();
    void ButtonCloseClick();
    void ButtonResetClick();
    // x, y in the tree's viewport.
    void GroupTreeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void GroupTreeMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void SelectOverrideSet();
    void RebuildTree();
    void AddGroupNode(QTreeWidgetItem* parent, const TMapViewingGroup& group);
    void RefreshGroupImages();
    void ApplyToOverrideSet();
    // Colours as 0x00BBGGRR.
    void SetColors(const std::uint32_t& background, const std::uint32_t& text);

    // The window's hint text (what the tree shows as its hint).
    [[nodiscard]] const QString& HintText() const { return m_hint; }
    // The node of a group number; null when none. Its picture index (0 off, 1 on; -1 for no node).
    [[nodiscard]] QTreeWidgetItem* NodeOf(std::int32_t number) const;
    [[nodiscard]] static int NodePicture(const QTreeWidgetItem* node);
    [[nodiscard]] static std::int32_t NodeNumber(const QTreeWidgetItem* node);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutControls();
    void setNodePicture(QTreeWidgetItem* node, int picture);
    void updateIcons();
    // The stored set index of the main window's display selection; -1 when there is none.
    [[nodiscard]] static int currentSetIndex();

    QString m_hint;
};

}  // namespace orveld
