// Where the software device's finished frames meet the main thread, which alone may talk to the
// window system. Present draws the frame straight onto the window's pixels (opened by the main
// thread when the first frame needs them) and wakes the main thread, which puts them on screen
// while the next frame is drawn. A frame is drawn onto the pixels only once the one before it is
// on screen, so no frame is torn; with "wait for retrace" the main thread marks a frame shown at
// the retrace, which paces the show.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/presenter.h"

namespace vesk::platform {

// The window's side of the mailbox.
class FramePixels {
  public:
    virtual ~FramePixels() = default;
    // Main thread: makes the window's pixels ready to draw on; false when it offers none.
    virtual bool Open() = 0;
    // Any thread, under the mailbox's lock, between Open and the next Drop: draws the frame.
    virtual void Draw(const FrameView& frame) = 0;
};

class FrameMailbox final : public Presenter {
  public:
    // `wake` asks the main thread to call Service; it may be called on any thread.
    FrameMailbox(FramePixels& pixels, std::function<void()> wake);

    // Any thread. Waits while the last frame is not yet on screen; the main thread's own
    // presents (the blank frames of the start-up) never wait. Dropped when the window offers no
    // pixels or the mailbox is closed.
    void Present(const FrameView& frame) override;

    // Main thread, when woken: opens the pixels a waiting frame needs, and returns true when a
    // frame has been drawn that must be put on screen; Shown follows once it is.
    bool Service();
    void Shown();
    // Main thread: the window's pixels are gone (the window changed size); a frame drawn on them
    // is lost and the next frame opens new ones.
    void Drop();
    // Main thread: runs `repaint` with the pixels held still, when they are open.
    void Repaint(const std::function<void()>& repaint);
    // Releases a waiting presenter and drops every later frame.
    void Close();

  private:
    enum class State { Unopened, Open, Missing };
    void OpenPixels();  // under the lock, on the main thread

    FramePixels& pixels_;
    std::function<void()> wake_;
    std::thread::id mainThread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Unopened;
    bool openWanted_ = false;
    bool drawn_ = false;  // a frame is on the pixels and not yet on screen
    bool closed_ = false;
};

}  // namespace vesk::platform
