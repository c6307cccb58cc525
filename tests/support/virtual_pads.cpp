/*
 * Wraps SDL's virtual joystick calls so that a test can plug in, drive and unplug devices. Both
 * public attach functions fill one descriptor through vpad_attach, and rumble sent to a device
 * comes back through a callback into the caller's RumbleLog. Handles from vpad_open gather in a
 * file-wide list that vpad_detach_all closes and empties.
 */
#include "support/virtual_pads.h"

static std::vector<SDL_Joystick*> vpad_handles;

static int SDLCALL vpad_log_rumble(void* userdata, Uint16 low, Uint16 high)
{
    static_cast<RumbleLog*>(userdata)->calls.emplace_back(low, high);
    return 0;
}

static int vpad_attach(SDL_JoystickType type, int naxes, int nbuttons, int nhats, uint16_t vendor, uint16_t product,
                       const char* name, RumbleLog* log)
{
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = Uint16(type);
    d.naxes = Uint16(naxes);
    d.nbuttons = Uint16(nbuttons);
    d.nhats = Uint16(nhats);
    d.vendor_id = vendor;
    d.product_id = product;
    d.name = name;
    // SDL hands this bare pointer back to the callback, so the log must outlive the device.
    d.userdata = log;
    d.Rumble = log != nullptr ? vpad_log_rumble : nullptr;
    return SDL_JoystickAttachVirtualEx(&d);
}

int vpad_attach_gamepad(RumbleLog* log, uint16_t vendor, uint16_t product)
{
    return vpad_attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0, vendor,
                       product, "Virtual Pad", log);
}

int vpad_attach_stick(RumbleLog* log, int naxes, int nbuttons, int nhats)
{
    return vpad_attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK, naxes, nbuttons, nhats, 0x0ABC, 0x0DEF, "Virtual Stick", log);
}

SDL_Joystick* vpad_open(int index)
{
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    if (pad != nullptr)
        vpad_handles.push_back(pad);
    return pad;
}

void vpad_rest_triggers(SDL_Joystick* pad)
{
    // An axis at 0 is in the middle of its range, which would read as a trigger half pulled.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
}

void vpad_detach(int index)
{
    // A handle opened on the device stays in vpad_handles until vpad_detach_all closes it.
    SDL_JoystickDetachVirtual(index);
}

void vpad_detach_all()
{
    for (SDL_Joystick* pad : vpad_handles)
        SDL_JoystickClose(pad);
    vpad_handles.clear();
    // Detaching shifts device indexes: always take the last virtual one.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
        if (SDL_JoystickIsVirtual(i))
            SDL_JoystickDetachVirtual(i);
}
