// The main chart view the stored objects' walk projects through, on a fake chart window of a given size, at a
// centre and scale, without a chart picture (the screen conversions take the view's state directly).
//
// Example:
//   testsupport::TestMainView main({1280, 800});
//   ASSERT_TRUE(main.Open(60.0, 5.0, 100000));   // and main.Close() in TearDown
#pragma once

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/userobjects/UserObjectDrawing.h"
#include "platform/geodesy/Geodesy.h"

#include <QtCore/QSize>

namespace orveld::testsupport {

class FixedChartWindow : public ChartWindow {
public:
    explicit FixedChartWindow(QSize size) : m_size(size) {}
    QSize ClientSize() const override { return m_size; }
    QSize ScreenSize() const override { return m_size; }
    bool IsVisibleAt(QPoint) const override { return true; }

private:
    QSize m_size;
};

struct TestMainView {
    explicit TestMainView(QSize size) : window(size) {}
    // The view at the centre and scale, made the main chart view with the walk's drawing geometry.
    [[nodiscard]] bool Open(double centreLat, double centreLon, double scale) {
        if (manager.Init("") != 1 || view.Init(&window, 27) != 1) return false;
        view.BeginUpdate();
        if (manager.AddView(&view, &DefaultInitialValues()) == 0) return false;
        if (view.SetViewState(scale, deg2nrm(centreLon), deg2nrm(centreLat), 0.0, 0) != com::S_OK) return false;
        while (view.updateCount > 0) view.EndUpdate(true);
        view.ApplyViewLimits(true);
        SetMainChartView(&view);
        SetDrawingGeometry(view, 8);
        return true;
    }
    void Close() {
        SetMainChartView(nullptr);
        (void)manager.RemoveView(view.viewId);
        view.UnInit();
        manager.UnInit();
    }

    MapManager manager;
    FixedChartWindow window;
    MapView view;
};

}  // namespace orveld::testsupport
