// Scope objects of the overlay's drawing: begin and end drawing on a render target, set and restore a
// transform, begin and finish a geometry or graphics path edit. Each closes only what it opened: drawing
// and transforms when the opening call did not fail, edits when an editor came back.
//
// Thread safety: one scope, one thread.
//
// Example:
//   davodo::StartFinishDraw draw(target);
//   davodo::PushPopTransformationMatrix move(target, matrix);
#pragma once

#include "platform/davodo/SdkGraphics.h"

namespace orveld::davodo {

class StartFinishDraw {
public:
    explicit StartFinishDraw(sdk::gfx::RenderTargetSP target) : m_target(std::move(target))
    {
        if (m_target) m_result = m_target->BeginDraw();
    }
    ~StartFinishDraw()
    {
        if (m_target && !sdk::sdkFailed(m_result)) (void)m_target->EndDraw();
    }
    StartFinishDraw(const StartFinishDraw&) = delete;
    StartFinishDraw& operator=(const StartFinishDraw&) = delete;
    [[nodiscard]] sdk::SDKResult Result() const { return m_result; }

private:
    sdk::gfx::RenderTargetSP m_target;
    sdk::SDKResult m_result = sdk::kSdkCannotPerform;
};

class PushPopTransformationMatrix {
public:
    PushPopTransformationMatrix(sdk::gfx::RenderTargetSP target, const sdk::Matrix3x2F& matrix) : m_target(std::move(target))
    {
        if (m_target) m_result = m_target->SetTransform(matrix);
    }
    ~PushPopTransformationMatrix()
    {
        if (m_target && !sdk::sdkFailed(m_result)) (void)m_target->RestoreTransform();
    }
    PushPopTransformationMatrix(const PushPopTransformationMatrix&) = delete;
    PushPopTransformationMatrix& operator=(const PushPopTransformationMatrix&) = delete;
    [[nodiscard]] sdk::SDKResult Result() const { return m_result; }

private:
    sdk::gfx::RenderTargetSP m_target;
    sdk::SDKResult m_result = sdk::kSdkCannotPerform;
};

class BeginFinishGeometryPathEdit {
public:
    explicit BeginFinishGeometryPathEdit(sdk::geometry::GeometryPathSP path) : m_path(std::move(path))
    {
        if (m_path) (void)m_path->BeginEdit(m_editor.put());
    }
    ~BeginFinishGeometryPathEdit()
    {
        if (m_path && m_editor) (void)m_path->FinishEdit();
    }
    BeginFinishGeometryPathEdit(const BeginFinishGeometryPathEdit&) = delete;
    BeginFinishGeometryPathEdit& operator=(const BeginFinishGeometryPathEdit&) = delete;
    [[nodiscard]] sdk::geometry::GeometryPathEditorSP Editor() const { return m_editor; }

private:
    sdk::geometry::GeometryPathSP m_path;
    sdk::geometry::GeometryPathEditorSP m_editor;
};

class BeginFinishGraphicPathEdit {
public:
    explicit BeginFinishGraphicPathEdit(sdk::gfx::GraphicsPathSP path) : m_path(std::move(path))
    {
        if (m_path) (void)m_path->BeginEdit(m_editor.put());
    }
    ~BeginFinishGraphicPathEdit()
    {
        if (m_path && m_editor) (void)m_path->FinishEdit();
    }
    BeginFinishGraphicPathEdit(const BeginFinishGraphicPathEdit&) = delete;
    BeginFinishGraphicPathEdit& operator=(const BeginFinishGraphicPathEdit&) = delete;
    [[nodiscard]] sdk::gfx::GraphicsPathEditorSP Editor() const { return m_editor; }

private:
    sdk::gfx::GraphicsPathSP m_path;
    sdk::gfx::GraphicsPathEditorSP m_editor;
};

}  // namespace orveld::davodo
