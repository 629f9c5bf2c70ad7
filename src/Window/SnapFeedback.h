#pragma once

#include <QRectF>

#include <functional>

// The process-wide snap-animation hook. Callers that want the animation wrap their move in
// scoped(); WindowMover then reports the window's old and new frame (window space) to the
// handler, which the application shell installs once at launch.
namespace SnapFeedback {

using Handler = std::function<void(const QRectF &from, const QRectF &to)>;
inline Handler handler;

// Runs `block` with the depth raised by one; the depth drops again when it returns (or throws).
void scoped(const std::function<void()> &block);
// Whether a scoped placement is in progress.
bool isActive();

} // namespace SnapFeedback
