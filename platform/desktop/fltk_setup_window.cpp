// The setup window in FLTK: absolute-position widgets, one per control of the window's table,
// in a fixed 260 × 410 window near the middle of the screen. Every change is forwarded to the
// SetupChoices and the widgets are refreshed from them, so the rules live in one place.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/desktop/stop_requests.h"
#include "platform/desktop/x11_errors.h"
#include "platform/setup_window.h"

namespace vesk::platform {

namespace {

constexpr int WindowWidth = 260;
constexpr int WindowHeight = 410;
constexpr int LabelSize = 12;
constexpr double StopPollSeconds = 0.1;

// Menu and browser texts treat '/', '&', '_' and '@' specially; show the names as they are.
std::string Plain(const std::string& text) {
    std::string plain;
    for (char c : text) {
        if (c == '/' || c == '\\' || c == '&' || c == '_')
            plain += '\\';
        plain += c;
    }
    return plain;
}

// The mode list keeps its arrow keys but leaves Return to the OK button, wherever the focus is.
class ModeList final : public Fl_Hold_Browser {
  public:
    using Fl_Hold_Browser::Fl_Hold_Browser;
    int handle(int event) override {
        if (event == FL_KEYBOARD &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            return 0;
        }
        return Fl_Hold_Browser::handle(event);
    }
};

class SetupDialog {
  public:
    SetupDialog(SetupChoices& choices, const std::string& caption, const std::string& credits)
        : choices_(choices),
          caption_(caption),
          credits_(credits),
          window_(Fl::w() / 2 - WindowWidth / 2, Fl::h() / 2 - 75, WindowWidth, WindowHeight,
                  caption_.c_str()),
          adapterLabel_(5, 5, 250, 15, "Find the hidden adapter"),
          adapters_(5, 20, 245, 21),
          modeLabel_(5, 47, 250, 15, "Find the hidden mode"),
          modes_(5, 70, 245, 215),
          background_(5, 290, 245, 16, "background mode (less cpu)"),
          fullscreen_(5, 310, 245, 16, "fullscreen"),
          retrace_(5, 330, 245, 16, "w8 4 vert.retrace (fullscreen only)"),
          cancel_(160, 345, 90, 20, ":-("),
          ok_(5, 345, 150, 20, ":-)"),
          creditsLabel_(20, 365, 150, 20, credits_.c_str()) {
        for (Fl_Box* label : {&adapterLabel_, &modeLabel_, &creditsLabel_}) {
            label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
            label->labelsize(LabelSize);
        }
        adapters_.textsize(LabelSize);
        adapters_.down_box(FL_BORDER_BOX);
        adapters_.callback(OnAdapter, this);
        adapters_.when(FL_WHEN_CHANGED);

        modes_.box(FL_DOWN_BOX);
        modes_.textsize(LabelSize);
        modes_.has_scrollbar(Fl_Browser_::BOTH_ALWAYS);
        modes_.callback(OnMode, this);
        modes_.when(FL_WHEN_CHANGED);

        for (Fl_Check_Button* box : {&background_, &fullscreen_, &retrace_}) {
            box->labelsize(LabelSize);
            box->down_box(FL_BORDER_BOX);  // the flat look
        }
        background_.callback(OnBackground, this);
        fullscreen_.callback(OnFullscreen, this);
        retrace_.callback(OnRetrace, this);

        for (Fl_Button* button :
             {static_cast<Fl_Button*>(&cancel_), static_cast<Fl_Button*>(&ok_)}) {
            button->box(FL_BORDER_BOX);
            button->labelsize(LabelSize);
        }
        cancel_.callback(OnCancel, this);
        ok_.callback(OnOk, this);

        window_.end();
        window_.callback(OnClose, this);  // Escape and the window manager's close
        window_.size_range(WindowWidth, WindowHeight, WindowWidth, WindowHeight);

        for (const std::string& name : choices_.AdapterNames())
            adapters_.add(Plain(name).c_str());
        Refresh();
    }

    void SetIcon(const Fl_RGB_Image& image) { window_.icon(&image); }

    SetupOutcome Run() {
        window_.show();
        KeepOnTop();
        ok_.take_focus();
        while (outcome_ == Waiting) {
            // Wakes up on its own so that a stop signal cancels like the cancel button.
            if (Fl::wait(StopPollSeconds) < 0 || !window_.shown() || StopRequested()) {
                if (outcome_ == Waiting)
                    outcome_ = Cancelled;
            }
        }
        if (outcome_ == Accepted)
            return SetupOutcome::Accepted;  // stays up: see EndSetupWindow
        Close();
        return SetupOutcome::Cancelled;
    }

    // The keys that reached the window since OK are handled (Escape asks for the stop), then
    // the window goes.
    void Close() {
        Fl::check();
        window_.hide();
        Fl::flush();
    }

  private:
    enum Outcome { Waiting, Accepted, Cancelled };

    // Asks the window manager to keep the window above others (a window manager that does not
    // know the request ignores it).
    void KeepOnTop() {
        Window xid = fl_xid(&window_);
        if (!xid)
            return;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] =
            static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
        XSendEvent(fl_display, DefaultRootWindow(fl_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(fl_display);
    }

    void Refresh() {
        adapters_.value(choices_.SelectedAdapter());
        modes_.clear();
        for (const std::string& entry : choices_.ModeEntries())
            modes_.add(Plain(entry).c_str());
        int selected = choices_.SelectedEntry();
        if (selected >= 0) {
            modes_.value(selected + 1);  // browser lines count from 1
            modes_.middleline(selected + 1);
        }
        RefreshOptions();
    }

    void RefreshOptions() {
        background_.value(choices_.BackgroundMode());
        fullscreen_.value(choices_.Fullscreen());
        retrace_.value(choices_.WaitForRetrace());
    }

    // After OK the choices are made (and the model they live in may be gone): the widgets no
    // longer act, only Escape or a close still counts, as a stop of the show.
    static SetupDialog& Of(void* data) { return *static_cast<SetupDialog*>(data); }
    static bool Acting(void* data) { return Of(data).outcome_ == Waiting; }

    static void OnAdapter(Fl_Widget*, void* data) {
        if (!Acting(data))
            return;
        SetupDialog& dialog = Of(data);
        dialog.choices_.SelectAdapter(dialog.adapters_.value());
        dialog.Refresh();
    }
    static void OnMode(Fl_Widget*, void* data) {
        if (!Acting(data))
            return;
        SetupDialog& dialog = Of(data);
        dialog.choices_.SelectEntry(dialog.modes_.value() - 1);
    }
    static void OnBackground(Fl_Widget*, void* data) {
        if (!Acting(data))
            return;
        SetupDialog& dialog = Of(data);
        dialog.choices_.SetBackgroundMode(dialog.background_.value() != 0);
    }
    static void OnFullscreen(Fl_Widget*, void* data) {
        if (!Acting(data))
            return;
        SetupDialog& dialog = Of(data);
        dialog.choices_.SetFullscreen(dialog.fullscreen_.value() != 0);
        dialog.RefreshOptions();
    }
    static void OnRetrace(Fl_Widget*, void* data) {
        if (!Acting(data))
            return;
        SetupDialog& dialog = Of(data);
        dialog.choices_.SetWaitForRetrace(dialog.retrace_.value() != 0);
    }
    static void OnOk(Fl_Widget*, void* data) {
        if (!Acting(data))
            return;
        SetupDialog& dialog = Of(data);
        if (dialog.choices_.Accept())
            dialog.outcome_ = Accepted;
    }
    static void OnCancel(Fl_Widget*, void* data) {
        if (Acting(data))
            Of(data).outcome_ = Cancelled;
    }
    static void OnClose(Fl_Widget*, void* data) {
        if (Acting(data)) {
            Of(data).outcome_ = Cancelled;
        } else if (Of(data).outcome_ == Accepted) {
            RequestStop();  // Escape during the hand-over to the show
        }
    }

    SetupChoices& choices_;
    std::string caption_;
    std::string credits_;
    Fl_Window window_;
    Fl_Box adapterLabel_;
    Fl_Choice adapters_;
    Fl_Box modeLabel_;
    ModeList modes_;
    Fl_Check_Button background_;
    Fl_Check_Button fullscreen_;
    Fl_Check_Button retrace_;
    Fl_Button cancel_;
    Fl_Return_Button ok_;
    Fl_Box creditsLabel_;
    Outcome outcome_ = Waiting;
};

// An accepted setup window, kept up until the show window exists so that no key pressed
// in between is lost.
std::unique_ptr<SetupDialog> HandingOver;

}  // namespace

SetupOutcome RunSetupWindow(SetupChoices& choices, const std::string& caption,
                            const std::string& credits, const WindowIcon& icon) {
    // Centring needs the screen size, so the display opens before the window exists.
    // Opened here rather than by FLTK, which would end the process when it cannot.
    if (!fl_display) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            const char* name = XDisplayName(nullptr);
            std::fprintf(stderr, "vesk2002: cannot open the display '%s' (DISPLAY)\n",
                         name ? name : "");
            return SetupOutcome::NoWindow;
        }
        fl_open_display(display);
    }
    CatchX11Errors();  // FLTK has just put in its own, which exit()
    if (StopRequested())
        return SetupOutcome::Cancelled;
    auto dialog = std::make_unique<SetupDialog>(choices, caption, credits);
    if (icon.Usable()) {
        const Fl_RGB_Image image(icon.rgba.data(), icon.size, icon.size, 4);
        dialog->SetIcon(image);  // the window copies it
    }
    const SetupOutcome outcome = dialog->Run();
    if (outcome == SetupOutcome::Accepted)
        HandingOver = std::move(dialog);
    return outcome;
}

void EndSetupWindow() {
    if (!HandingOver)
        return;
    HandingOver->Close();
    HandingOver.reset();
}

}  // namespace vesk::platform
