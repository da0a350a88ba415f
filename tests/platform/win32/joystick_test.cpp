// Joysticks over DirectInput 8: registration, axis ranges, polling, unplugging and failures
// against a DirectInput of our own, and install against the system's (under Wine: no devices).
#include "platform/win32/joystick.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/ini.h"
#include "base/log.h"
#include "platform/joystick.h"
#include "support/file_text.h"

namespace {

std::filesystem::path tmp_path(const char* name) {
  // Without the variable the files go below the current directory.
  const char* base = std::getenv("CORVANE_TEST_TMP");
  const std::filesystem::path dir = std::filesystem::path(base ? base : ".") / "joystick_win32";
  std::filesystem::create_directories(dir);
  return dir / name;
}

using support::count_of;

// One attached controller as the fake DirectInput shows it, and what was done to it.
struct pad {
  std::string name;
  // The defaults, together with the two axes below, describe a plain stick with four buttons and
  // no hat, so a test states only what differs.
  DWORD buttons = 4, povs = 0;
  // Listed in the order the driver reports them, which tests vary on purpose. The pointers refer
  // to the SDK's GUID constants, so nothing here has to be freed.
  std::vector<const GUID*> axes = {&GUID_XAxis, &GUID_YAxis};
  // Result of each registration step. A test sets one of them to a failure code to make exactly
  // that step fail.
  HRESULT create = S_OK, format = S_OK, coop = S_OK, caps = S_OK;
  // The default equals no axis offset, so no range is refused unless a test names one.
  DWORD refused_range = ~0u;  // the offset whose range the driver refuses
  // An unplugged pad is left out of the enumeration, and its Acquire, Poll and GetDeviceState
  // fail.
  bool plugged = true;
  // Raw values the next GetDeviceState hands over; they stay as set while the pad is unplugged.
  DIJOYSTATE2 state{};
  // What happened.
  int creates = 0, releases = 0, unacquires = 0;
  // Set by Acquire and required by Poll and GetDeviceState. A test clears it to take the device
  // away from the module without unplugging it.
  bool acquired = false;
  // Offset, minimum and maximum of each well-formed range request in call order, including one
  // that was refused.
  std::vector<std::tuple<DWORD, LONG, LONG>> ranges;
  HWND window = nullptr;
  DWORD coop_flags = 0;
  // The pointer itself is kept, so a test can check by address which format was passed.
  const DIDATAFORMAT* data_format = nullptr;
};

// The index goes into the first field of the GUID, so pad 1 is {11223301-4455-...}. CreateDevice
// uses this to find the pad again, and the log lines can be checked to the last digit.
GUID instance_of(size_t i) {
  return GUID{
      0x11223300u + static_cast<unsigned long>(i), 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
}

// The position in this list ties a pad to its GUID and its device object. Entries must outlive the
// module's hold on the devices, because Unacquire and Release still look their pad up here; shut
// the module down before replacing the list.
std::vector<pad> pads;
constexpr HRESULT refused = static_cast<HRESULT>(0x80004001);  // E_NOTIMPL
constexpr HRESULT unplugged = static_cast<HRESULT>(0x80040209);

// Carries nothing but an index, so what happened to a device can still be read from its pad after
// the module has released it. Methods the tests don't need answer E_NOTIMPL.
struct fake_device : IDirectInputDevice8A {
  size_t index = 0;
  // Looked up afresh on each call, as a stored reference would dangle once the vector grew or was
  // assigned anew.
  pad& p() { return pads[index]; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  // Counts and frees nothing: the objects are static, and the tests compare the count with the
  // number of releases they expect.
  ULONG STDMETHODCALLTYPE Release() override {
    ++p().releases;
    return 0;
  }
  HRESULT STDMETHODCALLTYPE GetCapabilities(LPDIDEVCAPS caps) override {
    if (FAILED(p().caps)) return p().caps;
    // DirectInput wants dwSize filled in by the caller, so forgetting it fails here too.
    if (caps->dwSize != sizeof(DIDEVCAPS)) return E_INVALIDARG;
    caps->dwButtons = p().buttons;
    caps->dwPOVs = p().povs;
    caps->dwAxes = static_cast<DWORD>(p().axes.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA cb, LPVOID ref, DWORD flags) override {
    // Asking for other object kinds is an error, which pins the module's request to axes.
    if (flags != DIDFT_AXIS) return E_INVALIDARG;
    // Sliders share one GUID and differ by offset alone: the first gets 24, the second 28. The
    // other axes report offset 0 here, so they can be told apart by their type and not by dwOfs.
    int sliders = 0;
    for (const GUID* type : p().axes) {
      DIDEVICEOBJECTINSTANCEA object{};
      object.dwSize = sizeof object;
      object.guidType = *type;
      object.dwOfs = *type == GUID_Slider ? DIJOFS_SLIDER(sliders++) : 0;
      if (cb(&object, ref) == DIENUM_STOP) break;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetProperty(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetProperty(REFGUID property, LPCDIPROPHEADER header) override {
    // The property is compared by address, not by value: DIPROP_RANGE is a small integer dressed
    // up as a GUID reference, and reading through it would crash. The sizes and the by-offset
    // addressing must be right as well.
    if (&property != &DIPROP_RANGE || header->dwSize != sizeof(DIPROPRANGE) ||
        header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwHow != DIPH_BYOFFSET)
      return E_INVALIDARG;
    // Valid because the header is the first member of DIPROPRANGE.
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    // Recorded before the refusal below, so a test sees the attempt even when the driver says no.
    p().ranges.emplace_back(header->dwObj, range->lMin, range->lMax);
    return header->dwObj == p().refused_range ? refused : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Acquire() override {
    // Acquire has its own error for a missing device; Poll and GetDeviceState report lost input
    // instead.
    if (!p().plugged) return unplugged;
    p().acquired = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unacquire() override {
    // Counted even if the device was not acquired at the time.
    ++p().unacquires;
    p().acquired = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD bytes, LPVOID data) override {
    // Unplugged is tested before not acquired, so a pad that is both reports the loss of the
    // device.
    if (!p().plugged) return DIERR_INPUTLOST;
    if (!p().acquired) return DIERR_NOTACQUIRED;
    // The size must be that of the large joystick state, matching the c_dfDIJoystick2 format the
    // tests expect.
    if (bytes != sizeof(DIJOYSTATE2)) return E_INVALIDARG;
    std::memcpy(data, &p().state, bytes);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceData(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDataFormat(LPCDIDATAFORMAT format) override {
    // Stored even when the call is set to fail, as in SetCooperativeLevel below.
    p().data_format = format;
    return p().format;
  }
  HRESULT STDMETHODCALLTYPE SetEventNotification(HANDLE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) override {
    p().window = window;
    p().coop_flags = flags;
    return p().coop;
  }
  HRESULT STDMETHODCALLTYPE GetObjectInfo(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDeviceInfo(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateEffect(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumEffects(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetEffectInfo(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetForceFeedbackState(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SendForceFeedbackCommand(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Escape(LPDIEFFESCAPE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Poll() override {
    if (!p().plugged) return DIERR_INPUTLOST;
    if (!p().acquired) return DIERR_NOTACQUIRED;
    // A success code that differs from S_OK, so a caller has to test with FAILED and not compare
    // with S_OK.
    return DI_NOEFFECT;
  }
  HRESULT STDMETHODCALLTYPE SendDeviceData(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumEffectsInFile(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE WriteEffectToFile(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BuildActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetActionMap(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetImageInfo(LPDIDEVICEIMAGEINFOHEADERA) override { return E_NOTIMPL; }
};

// One object for each possible position in the list of pads; the largest test attaches ten, and a
// test must not attach more than sixteen.
fake_device devices[16];

// Results to give and calls seen for the DirectInput object itself. Kept apart from the fake so
// that set-up can reset it all with one assignment.
struct dinput_record {
  HRESULT create = S_OK, enumerate = S_OK;
  int creates = 0, releases = 0, enumerations = 0;
  DWORD device_class = 0, enum_flags = 0;
};
dinput_record dr;

struct fake_dinput : IDirectInput8A {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override {
    ++dr.releases;
    return 0;
  }
  HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN) override {
    for (size_t i = 0; i < pads.size(); ++i) {
      // The GUID is the sole link back to the pad; one that matches no pad ends in
      // DIERR_DEVICENOTREG.
      if (instance != instance_of(i)) continue;
      // Counted before the failure check, so a failed attempt shows up as well.
      ++pads[i].creates;
      if (FAILED(pads[i].create)) return pads[i].create;
      // Must be set before the module gets the pointer, since each method of the device goes
      // through it.
      devices[i].index = i;
      *device = &devices[i];
      return S_OK;
    }
    return DIERR_DEVICENOTREG;
  }
  HRESULT STDMETHODCALLTYPE EnumDevices(DWORD device_class, LPDIENUMDEVICESCALLBACKA cb, LPVOID ref,
                                        DWORD flags) override {
    // The call and its arguments are recorded first, so a failing enumeration is counted too.
    ++dr.enumerations;
    dr.device_class = device_class;
    dr.enum_flags = flags;
    if (FAILED(dr.enumerate)) return dr.enumerate;
    for (size_t i = 0; i < pads.size(); ++i) {
      // Plays the part of DIEDFL_ATTACHEDONLY whatever flags were passed; the flags are checked by
      // a test instead.
      if (!pads[i].plugged) continue;
      DIDEVICEINSTANCEA instance{};
      instance.dwSize = sizeof instance;
      instance.guidInstance = instance_of(i);
      std::snprintf(instance.tszInstanceName, sizeof instance.tszInstanceName, "%s", pads[i].name.c_str());
      // The callback may end the enumeration early, as with the real interface.
      if (cb(&instance, ref) == DIENUM_STOP) break;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindDevice(REFGUID, LPCSTR, LPGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDevicesBySemantics(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID,
                                                   DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD,
                                             LPVOID) override {
    return E_NOTIMPL;
  }
};
fake_dinput dinput;

// Takes the place of DirectInput8Create. On failure the output pointer is left untouched.
HRESULT create_fake(IDirectInput8A** out) {
  if (FAILED(dr.create)) return dr.create;
  *out = &dinput;
  return S_OK;
}

pad make_pad(const char* name) {
  pad p;
  p.name = name;
  return p;
}

// Not a real window: the fake merely records it, so a test can check that the same handle reached
// each device.
const HWND window = reinterpret_cast<HWND>(0x1234);

struct DirectInputJoysticks : ::testing::Test {
  joystick_module joy;
  std::filesystem::path log = tmp_path("joystick.log");
  void SetUp() override {
    pads.clear();
    dr = dinput_record{};
    const auto ini = tmp_path("joystick.ini");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the module is told to read it.
    std::ofstream(ini) << "[joystick]\ndeadzone=19\n";
    set_config_file(ini.string().c_str());
    // Has to come before any install, or the test would reach the system's DirectInput.
    joystick_use_directinput(create_fake);
    log_open(log.string().c_str());
  }
  void TearDown() override {
    // First, while the pads still exist: releasing a device writes to its pad.
    joystick_shutdown(joy);
    log_close();
    // Back to the system's DirectInput, so the fake does not leak into a later test.
    joystick_use_directinput(nullptr);
  }
  std::string log_text() {
    // Closed so that all lines are in the file before it is read. Logging then goes on in a second
    // file, which leaves this one as it was; a second call therefore returns the same text unless
    // the test reopened the log itself.
    log_close();
    std::string text = support::read_file(log);
    log_open((log.string() + ".more").c_str());
    return text;
  }
};

// Ten attached: the first eight enumerated are registered and the other two never are, also
// not by a later rescan, which creates no device twice.
TEST_F(DirectInputJoysticks, TenControllersRegisterTheFirstEight) {
  for (int i = 0; i < 10; ++i) pads.push_back(make_pad(("Pad " + std::to_string(i)).c_str()));
  ASSERT_EQ(install_joystick(joy, window), 0);
  EXPECT_EQ(joy.registered, 8);
  EXPECT_EQ(dr.device_class, static_cast<DWORD>(DI8DEVCLASS_GAMECTRL));
  EXPECT_EQ(dr.enum_flags, static_cast<DWORD>(DIEDFL_ATTACHEDONLY));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(pads[i].creates, 1) << i;
    EXPECT_EQ(pads[i].window, window) << i;
    EXPECT_EQ(pads[i].coop_flags, static_cast<DWORD>(DISCL_BACKGROUND | DISCL_NONEXCLUSIVE)) << i;
    // Compares addresses: the SDK's own format must be passed, not a copy.
    EXPECT_EQ(pads[i].data_format, &c_dfDIJoystick2) << i;
    EXPECT_TRUE(pads[i].acquired) << i;
  }
  EXPECT_EQ(pads[8].creates + pads[9].creates, 0);
  joystick_request_rescan(joy);
  ASSERT_EQ(joystick_poll(joy), 0);
  // One enumeration from the install and one from the requested rescan.
  EXPECT_EQ(dr.enumerations, 2);
  EXPECT_EQ(joy.registered, 8);
  EXPECT_EQ(joy.polled, 8);
  // At most one, not exactly one, because the last two pads are never created at all.
  for (const pad& p : pads) EXPECT_LE(p.creates, 1) << p.name;
  EXPECT_EQ(pads[8].creates + pads[9].creates, 0);
  EXPECT_STREQ(joystick_name(joy, 7), "Pad 7");
  // An index past the registered devices gives an empty name, not a null pointer.
  EXPECT_STREQ(joystick_name(joy, 8), "");
  const std::string text = log_text();
  // Still eight after two enumerations: a device already known is not announced again.
  EXPECT_EQ(count_of(text, "enum_cb: joystick "), 8u) << text;
  EXPECT_EQ(count_of(text, "install_joystick: joystick: DirectInput installed, 8 device(s)\n"), 1u) << text;
}

// The registration line, the extra axes in their order and the ranges set by offset; a driver
// that refuses a range is said and the device registered all the same.
TEST_F(DirectInputJoysticks, RegistrationReadsAxesButtonsAndHats) {
  pads.push_back(make_pad("Pad A"));
  pads[0].buttons = 12;
  pads[0].povs = 1;
  // Enumerated out of order on purpose: the ranges below are expected by rising offset, X 0, Y 4,
  // Z 8, Rz 20, and not in this order.
  pads[0].axes = {&GUID_RzAxis, &GUID_XAxis, &GUID_ZAxis, &GUID_YAxis};
  pads.push_back(make_pad("Wheel"));
  pads[1].buttons = 40;
  // No Y axis, and one slider more than the two the joystick state has room for.
  pads[1].axes = {&GUID_XAxis, &GUID_Slider, &GUID_Slider, &GUID_Slider, &GUID_RxAxis};
  pads.push_back(make_pad("Throttle"));
  pads[2].axes = {&GUID_XAxis, &GUID_YAxis, &GUID_Slider};
  // Offset 24 is the first slider.
  pads[2].refused_range = 24;
  ASSERT_EQ(install_joystick(joy, window), 0);
  ASSERT_EQ(joy.registered, 3);
  using ranges = std::vector<std::tuple<DWORD, LONG, LONG>>;
  // X and Y are set to -128..127, the other axes to 0..255.
  EXPECT_EQ(pads[0].ranges, (ranges{{0, -128, 127}, {4, -128, 127}, {8, 0, 255}, {20, 0, 255}}));
  // Offset 4 is set although the wheel has no Y axis. Rx is at 12, the two sliders at 24 and 28;
  // the third slider gets no range.
  EXPECT_EQ(pads[1].ranges, (ranges{{0, -128, 127}, {4, -128, 127}, {12, 0, 255}, {24, 0, 255}, {28, 0, 255}}));
  // The refused request is in the list, since the fake notes it before refusing.
  EXPECT_EQ(pads[2].ranges, (ranges{{0, -128, 127}, {4, -128, 127}, {24, 0, 255}}));
  EXPECT_EQ(joystick_has_stick(joy, 0), 1);
  // Both X and Y are needed for a stick. The wheel lacks Y, yet it keeps its place in the
  // numbering.
  EXPECT_EQ(joystick_has_stick(joy, 1), 0);
  // 40 reported, 32 kept.
  EXPECT_EQ(joystick_button_count(joy, 1), 32);
  // Rx and two sliders; the third slider is dropped.
  EXPECT_EQ(joystick_record(joy, 1).extra_axes, 3);
  const std::string text = log_text();
  for (const char* line : {
           "enum_cb: joystick 1 registered: Pad A [{11223300-4455-6677-8899-AABBCCDDEEFF}] (12 buttons, 2 extra "
           "axes, hat, X/Y stick)\n",
           "enum_cb: joystick 2 registered: Wheel [{11223301-4455-6677-8899-AABBCCDDEEFF}] (32 buttons, 3 extra "
           "axes, no X/Y stick: ignored)\n",
           "set_axis_range: joystick: SetProperty(DIPROP_RANGE, ofs 24) failed (0x80004001)\n",
           "enum_cb: joystick 3 registered: Throttle [{11223302-4455-6677-8899-AABBCCDDEEFF}] (4 buttons, 1 extra "
           "axes, X/Y stick)\n",
       })
    EXPECT_EQ(count_of(text, line), 1u) << line << text;
}

// A device that fails a step of its registration is said, let go and skipped; the enumeration
// goes on with the next one.
TEST_F(DirectInputJoysticks, AFailingDeviceIsSkipped) {
  // Each row names the pad field to fail, the line the log must hold and how often the device must
  // be released. A failed CreateDevice hands out no device, so there is nothing to release; after
  // the later steps there is one.
  const struct {
    HRESULT pad::*step;
    const char* line;
    int releases;
  } cases[] = {
      {&pad::create, "enum_cb: joystick: CreateDevice failed for Bad Pad (0x80004005)\n", 0},
      {&pad::format, "enum_cb: joystick: SetDataFormat/SetCooperativeLevel failed for Bad Pad\n", 1},
      {&pad::coop, "enum_cb: joystick: SetDataFormat/SetCooperativeLevel failed for Bad Pad\n", 1},
      {&pad::caps, "enum_cb: joystick: GetCapabilities failed for Bad Pad\n", 1},
  };
  for (const auto& c : cases) {
    // Lets go of the devices of the previous round before the pads they refer to are replaced
    // below.
    joystick_shutdown(joy);
    pads = {make_pad("Bad Pad"), make_pad("Good Pad")};
    pads[0].*c.step = E_FAIL;
    // Starts the log afresh for each round. The second and third rows expect the same line exactly
    // once, which fails if text from the round before is still there.
    log_close();
    log_open(log.string().c_str());
    ASSERT_EQ(install_joystick(joy, window), 0) << c.line;
    EXPECT_EQ(joy.registered, 1) << c.line;
    // The good pad takes index 0 and is logged as joystick 1, although it was enumerated second: a
    // failed device uses up no number.
    EXPECT_STREQ(joystick_name(joy, 0), "Good Pad") << c.line;
    EXPECT_EQ(pads[0].releases, c.releases) << c.line;
    const std::string text = log_text();
    EXPECT_EQ(count_of(text, c.line), 1u) << text;
    EXPECT_EQ(count_of(text, "enum_cb: joystick 1 registered: Good Pad"), 1u) << text;
  }
}

// The stick through the dead zone, buttons by their high bit; an unplugged device reads centred
// with no buttons, stays registered, and comes back after a rescan.
TEST_F(DirectInputJoysticks, PollReadsUnplugsAndComesBack) {
  pads = {make_pad("Pad"), make_pad("Knob")};
  // No X or Y at all, so this device has no stick; it is registered and counts as connected all
  // the same.
  pads[1].axes = {&GUID_ZAxis};
  ASSERT_EQ(install_joystick(joy, window), 0);
  // The value from the configuration file written in set-up; the rows below depend on it.
  ASSERT_EQ(joy.deadzone, 19);
  const struct {
    LONG x, y;
    int ex, ey;
  } rows[] = {{73, 0, 64, 0}, {10, 10, 0, 0}, {127, 0, 127, 0}, {-500, 0, -127, 0}, {0, 300, 0, 127}};
  // With a dead zone of 19, 73 gives 64, which agrees with (73 - 19) * 127 / (127 - 19) = 63.5
  // rounded up. The point 10, 10 lies inside the zone and reads 0, while -500 and 300 are held to
  // -127 and 127.
  for (const auto& r : rows) {
    pads[0].state.lX = r.x;
    pads[0].state.lY = r.y;
    ASSERT_EQ(joystick_poll(joy), 0);
    EXPECT_EQ(joystick_state(joy, 0).x, r.ex) << r.x << "," << r.y;
    EXPECT_EQ(joystick_state(joy, 0).y, r.ey) << r.x << "," << r.y;
  }
  pads[0].state.lX = 127;
  pads[0].state.lY = 0;
  pads[0].state.rgbButtons[0] = 0x80;
  pads[0].state.rgbButtons[2] = 0xFF;
  // Every bit but the high one, so it must read as not pressed.
  pads[0].state.rgbButtons[3] = 0x7F;
  pads[0].state.rgbButtons[5] = 0x80;  // past the device's four buttons
  ASSERT_EQ(joystick_poll(joy), 0);
  const uint8_t pressed[6] = {1, 0, 1, 0, 0, 0};
  for (int b = 0; b < 6; ++b) EXPECT_EQ(joystick_state(joy, 0).button[b], pressed[b]) << b;
  EXPECT_EQ(joystick_connected(joy, 1), 1);

  pads[0].plugged = false;
  // Cleared as well, so that plugging the pad back in is not enough and the module has to acquire
  // it again.
  pads[0].acquired = false;
  // A lost device is no error of the poll as a whole.
  ASSERT_EQ(joystick_poll(joy), 0);
  EXPECT_EQ(joystick_connected(joy, 0), 0);
  // The pad's raw state still says 127 and button 0 down, so these zeros come from the module and
  // not from the device.
  EXPECT_EQ(joystick_state(joy, 0).x, 0);
  EXPECT_EQ(joystick_state(joy, 0).y, 0);
  EXPECT_EQ(joystick_state(joy, 0).button[0], 0);
  // The lost pad keeps its slot, so the second device does not change its index.
  EXPECT_EQ(joy.registered, 2);

  pads[0].plugged = true;  // back, not yet acquired: the device-change message asks for a rescan
  rescan(joy);
  EXPECT_EQ(joystick_connected(joy, 0), 1);
  EXPECT_TRUE(pads[0].acquired);
  ASSERT_EQ(joystick_poll(joy), 0);
  EXPECT_EQ(joystick_connected(joy, 0), 1);
  EXPECT_EQ(joystick_state(joy, 0).x, 127);
  EXPECT_EQ(joystick_state(joy, 0).button[0], 1);
  // The device object from the first registration is used again; the rescan creates no second one.
  EXPECT_EQ(pads[0].creates, 1);

  pads[0].acquired = false;  // lost the device for a moment: the poll acquires it again itself
  ASSERT_EQ(joystick_poll(joy), 0);
  EXPECT_EQ(joystick_connected(joy, 0), 1);
  EXPECT_EQ(joystick_state(joy, 0).button[2], 1);
}

// The extra axes (range 0..255) read centred, in their registration order, for bindings.
TEST_F(DirectInputJoysticks, ExtraAxesReadCentred) {
  pads = {make_pad("Pad")};
  // Rz is listed before Z, but the slots below follow the offsets: X, Y, Z, Rz, slider.
  pads[0].axes = {&GUID_XAxis, &GUID_YAxis, &GUID_RzAxis, &GUID_ZAxis, &GUID_Slider};
  ASSERT_EQ(install_joystick(joy, window), 0);
  // The two ends and the middle of 0..255; taking off 128 gives 127, -128 and 0.
  pads[0].state.lZ = 255;
  pads[0].state.lRz = 0;
  pads[0].state.rglSlider[0] = 128;
  ASSERT_EQ(joystick_poll(joy), 0);
  const joystick_info& info = joystick_state(joy, 0);
  EXPECT_EQ(info.axes, 5);
  EXPECT_EQ(info.axis[2], 127);   // Z
  EXPECT_EQ(info.axis[3], -128);  // Rz
  EXPECT_EQ(info.axis[4], 0);     // the slider
  EXPECT_EQ(info.axis[5], 0);     // none
  // The D-pad (a point-of-view control): centred, the four directions and one between two.
  pads[0].povs = 1;
  // The number of hats is learnt from GetCapabilities while a device is registered, so the changed
  // pad shows up only after a new install.
  joystick_shutdown(joy);
  ASSERT_EQ(install_joystick(joy, window), 0);
  // Hundredths of a degree clockwise from up, with y growing downwards: 9000 is right, 18000 down,
  // 13500 right and down together. 35999 is a hair short of a full turn and must wrap round to up.
  const struct {
    DWORD pov;
    int x, y;
  } rows[] = {{0xFFFFFFFFu, 0, 0}, {0, 0, -1}, {9000, 1, 0}, {18000, 0, 1}, {27000, -1, 0}, {13500, 1, 1}, {35999, 0, -1}};
  for (const auto& r : rows) {
    pads[0].state.rgdwPOV[0] = r.pov;
    ASSERT_EQ(joystick_poll(joy), 0);
    EXPECT_EQ(joystick_state(joy, 0).hat_x, r.x) << r.pov;
    EXPECT_EQ(joystick_state(joy, 0).hat_y, r.y) << r.pov;
  }
}

TEST_F(DirectInputJoysticks, InstallRefusalsAndShutdown) {
  pads = {make_pad("Pad")};
  // Without a window the install gives up before it creates any device.
  EXPECT_EQ(install_joystick(joy, nullptr), -1);
  EXPECT_EQ(pads[0].creates, 0);
  dr.create = E_FAIL;
  EXPECT_EQ(install_joystick(joy, window), -1);
  // A failed creation leaves no interface behind, and polling reports -1 until an install
  // succeeds.
  EXPECT_EQ(joy.dinput, nullptr);
  EXPECT_EQ(joystick_poll(joy), -1);
  // A failed enumeration, unlike a failed creation, does not fail the install: it ends with no
  // devices, and a later rescan can still find them.
  dr.enumerate = E_ACCESSDENIED;
  dr.create = S_OK;
  ASSERT_EQ(install_joystick(joy, window), 0);
  EXPECT_EQ(joy.registered, 0);
  dr.enumerate = S_OK;
  joystick_request_rescan(joy);
  ASSERT_EQ(joystick_poll(joy), 0);
  ASSERT_EQ(joy.registered, 1);
  EXPECT_EQ(install_joystick(joy, window), 0);  // installed: nothing more
  EXPECT_EQ(pads[0].creates, 1);
  // Each device is unacquired and released once, and the interface once; afterwards the name
  // lookup finds nothing.
  joystick_shutdown(joy);
  EXPECT_EQ(pads[0].unacquires, 1);
  EXPECT_EQ(pads[0].releases, 1);
  EXPECT_EQ(dr.releases, 1);
  EXPECT_FALSE(joy.installed);
  EXPECT_EQ(joy.registered, 0);
  EXPECT_STREQ(joystick_name(joy, 0), "");
  const std::string text = log_text();
  for (const char* line : {"install_joystick: install_joystick called before the window exists\n",
                           "install_joystick: DirectInput8Create failed (0x80004005); no joystick support\n",
                           "rescan: joystick: EnumDevices failed (0x80070005)\n",
                           "install_joystick: joystick: DirectInput installed, 0 device(s)\n"})
    EXPECT_EQ(count_of(text, line), 1u) << line << text;
}

// The system's DirectInput, with a window of this process: installs and says how many devices
// it found (none under Wine on a machine without controllers).
TEST(SystemDirectInput, InstallsAndCountsTheDevices) {
  const auto path = tmp_path("system.log");
  log_open(path.string().c_str());
  joystick_use_directinput(nullptr);
  // A predefined class saves registering one; the window is real but not shown.
  HWND shell_window = CreateWindowExA(0, "STATIC", "joystick test", WS_OVERLAPPED, 0, 0, 64, 64, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(shell_window, nullptr);
  joystick_module joy;
  const int installed = install_joystick(joy, shell_window);
  // Copied now because the shutdown sets the count back to 0, and the log line is checked after
  // it.
  const int registered = joy.registered;
  // Polling succeeds exactly when the install did.
  EXPECT_EQ(joystick_poll(joy), installed == 0 ? 0 : -1);
  joystick_shutdown(joy);
  // After the shutdown, so the window outlives the devices that were tied to it.
  DestroyWindow(shell_window);
  log_close();
  const std::string text = support::read_file(path);
  std::printf("%s", text.c_str());
  EXPECT_EQ(installed, 0) << text;
  EXPECT_EQ(count_of(text, "install_joystick: joystick: DirectInput installed, " + std::to_string(registered) +
                               " device(s)\n"),
            1u)
      << text;
}

}  // namespace
