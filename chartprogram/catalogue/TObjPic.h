// TObjPic: a picture stretched over its window, enlarged with "+" (or the wheel up) and reduced with "-",
// for the picture link of a mariner object (with "Remove Picture") and for a saved screenshot.
//
// Sizes: shown 537 pixels high and round(w / h * 500 + 12) wide (512 wide for a picture 0 pixels high); "+"
// makes it round(image * 1.2) plus the frame (37 high, 12 wide) unless above 900 high, "-" by 5/6 unless below
// 200 high; always at the bottom of the screen, at 82 from the left with the wide-screen layout, else at 0.
//
// Thread safety: main (GUI) thread.
//
// Example:
//   pic->setWindowTitle(link); pic->setPicture(QPixmap(file)); pic->show();
#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace orveld {

class TObjPic : public QDialog {
    Q_OBJECT
public:
    explicit TObjPic(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    [[nodiscard]] QSize pictureSize() const { return m_picture.size(); }

    void Button1Click();   // "+"
    void Button2Click();   // "-"
    void ButtonRemovePicClick();
    // The smallest width the buttons need.
    [[nodiscard]] int minimumButtonsWidth() const;

    // The width of a window 537 high for a picture.
    [[nodiscard]] static int ShownWidth(int pictureWidth, int pictureHeight);

    // The wide-screen layout (tool bar at the left): the window starts at 82.
    std::function<bool()> wideScreen = [] { return false; };
    // The removal of the picture link (the object properties dialog's); empty: no link to remove.
    std::function<void()> removeLink;
    // The question before the removal; tests replace it (true: Yes).
    std::function<bool()> confirmRemovalForTesting;

    QLabel* Image1 = nullptr;
    QPushButton* ButtonClose = nullptr;
    QPushButton* ButtonRemovePic = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scale(double factor);
    int left() const;
    QPixmap m_picture;
};

}  // namespace orveld
