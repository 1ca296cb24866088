#pragma once

namespace ui {

// Lets the Qt event loop serve the workers' synchronised calls: the calling
// thread becomes the main thread of base::MainQueue(), and every queued call
// posts a drain into the event loop.
void InstallMainQueueBridge();

}  // namespace ui
