#!/usr/bin/python3
"""Listens on the AT-SPI bus, as a screen reader does, to a program that takes a demo exam
(tests/accessprobe.cpp), and checks what arrives:

- every announcement the program made arrives once, as object:state-changed:showing of
  an object in the notification role, under the announced text;
- the clock ("Time left") raises no event at all over the whole countdown, nor does any
  label while the countdown runs;
- a message box arrives as a window of the alert role that holds its text;
- Tab, pressed through the display, moves through the history window in reading order
  with one stop for each table, and Space on Close closes it.

Run inside a session bus and an X display, the way tests/atspi-check.sh does:
    xvfb-run -a dbus-run-session -- tools/atspi-check.py PROBE
Exit status: 0 passed, 1 failed, 77 the AT-SPI stack could not be started here.
"""

import os
import subprocess
import sys
import tempfile
import time

try:
    import gi
    gi.require_version('Atspi', '2.0')
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print('skip: no AT-SPI bindings for Python (%s)' % error)
    sys.exit(77)

BUS_LAUNCHER = '/usr/libexec/at-spi-bus-launcher'
CLOCK = 'Time left'
# What a screen reader says as Tab moves through the history window, from the attempts on.
HISTORY_TAB_ORDER = ['Attempts', 'Selected attempt', 'Results by domain', 'Results by objective', 'Print',
                     'Save as PDF...', 'Export...', 'Clear History...', 'Close']
KEY_TAB = 0xff09
KEY_SPACE = 0x20


def describe(accessible):
    """Name and role of an event's source; both empty if it has gone."""
    try:
        return accessible.get_name(), accessible.get_role_name()
    except GLib.Error:
        return '', ''


def texts_below(accessible, depth=4):
    found = []
    try:
        found.append(accessible.get_name())
        if depth > 0:
            for i in range(accessible.get_child_count()):
                found.extend(texts_below(accessible.get_child_at_index(i), depth - 1))
    except GLib.Error:
        pass
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    probe = sys.argv[1]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        print('skip: %s is missing' % BUS_LAUNCHER)
        return 77

    launcher = subprocess.Popen([BUS_LAUNCHER, '--launch-immediately'],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        status = listen(probe)
        if status == 77:
            return status
        return max(status, tab_through_history(probe))
    finally:
        launcher.terminate()
        launcher.wait()


def listen(probe):
    events = []

    def on_event(event):
        name, role = describe(event.source)
        # A message box is read while it is there.
        texts = texts_below(event.source) if role == 'alert' else []
        events.append((event.type, event.detail1, name, role, texts))

    listener = Atspi.EventListener.new(on_event)
    for kind in ('object:state-changed:showing', 'object:property-change', 'object:text-changed',
                 'object:state-changed:checked', 'window:activate'):
        if not listener.register(kind):
            print('skip: the AT-SPI registry does not answer')
            return 77

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb')
    output = tempfile.TemporaryFile(mode='w+')
    program = subprocess.Popen([probe], stdout=output, stderr=subprocess.DEVNULL, env=env, text=True)
    deadline = time.monotonic() + 60
    context = GLib.MainContext.default()
    while time.monotonic() < deadline and program.poll() is None:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)
    if program.poll() is None:
        program.kill()
        program.wait()
    # What was on its way when the program ended.
    settle = time.monotonic() + 1.5
    while time.monotonic() < settle:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)
    listener.deregister('object:state-changed:showing')
    output.seek(0)
    lines = output.read().splitlines()

    failures = []
    if program.returncode != 0 or 'done' not in lines:
        failures.append('the probe did not finish: exit %s, output %r' % (program.returncode, lines))
    said = [line[len('announced: '):] for line in lines if line.startswith('announced: ')]

    heard = [name for kind, detail, name, role, _ in events
             if kind == 'object:state-changed:showing' and detail == 1 and role == 'notification']
    # The clock by its name; and any label that changed while the countdown ran, from the
    # first notification to time up, in case the clock had lost its name.
    showing = [i for i, (kind, detail, name, role, _) in enumerate(events)
               if kind == 'object:state-changed:showing' and detail == 1 and role == 'notification']
    during = events[showing[0]:showing[-1]] if showing else []
    clock = [(kind, name) for kind, detail, name, role, _ in events if name == CLOCK]
    clock += [(kind, name) for kind, detail, name, role, _ in during
              if role == 'label' and kind.startswith(('object:property-change', 'object:text-changed'))]
    alerts = [texts for kind, detail, name, role, texts in events
              if kind in ('window:activate', 'object:state-changed:showing') and detail == 1 and role == 'alert']

    print('announced by the program: %s' % said)
    print('heard as notifications:   %s' % heard)
    print('events from the clock:    %d' % len(clock))
    print('message box events:       %d' % len(alerts))

    if len(said) < 4:
        failures.append('expected the time asked for, 5 and 1 minutes left and time up; got %r' % said)
    if heard != said:
        failures.append('notifications heard %r differ from those announced %r' % (heard, said))
    if clock:
        failures.append('the clock raised %d events: %r' % (len(clock), clock[:5]))
    if not any('Your answer was not saved.' in texts for texts in alerts):
        failures.append('no message box arrived as an alert window with its text')

    for failure in failures:
        print('FAIL: ' + failure)
    print('AT-SPI check %s' % ('failed' if failures else 'passed'))
    return 1 if failures else 0


def focus_name(accessible):
    """The name of what has the focus; a table's cell speaks for its table."""
    try:
        if accessible.get_role_name() == 'table cell':
            accessible = accessible.get_parent()
        return accessible.get_name()
    except GLib.Error:
        return ''


def tab_through_history(probe):
    """Presses Tab through the history window until Close has the focus, each press once the
    focus from the one before has arrived, then Space on Close. Returns 0 passed, 1 failed."""
    reached = []

    def on_focus(event):
        if event.detail1 == 1:
            name = focus_name(event.source)
            if name and (not reached or reached[-1] != name):
                reached.append(name)

    listener = Atspi.EventListener.new(on_focus)
    if not listener.register('object:state-changed:focused'):
        print('skip: the AT-SPI registry does not answer')
        return 77

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb')
    output = tempfile.TemporaryFile(mode='w+')
    program = subprocess.Popen([probe, '--history'], stdout=output, stderr=subprocess.DEVNULL, env=env,
                               text=True)
    context = GLib.MainContext.default()

    def wait_for(condition, seconds):
        """Runs the bus until `condition` holds or the program ends; `seconds` at most."""
        deadline = time.monotonic() + seconds
        while not condition() and program.poll() is None and time.monotonic() < deadline:
            context.iteration(False) or time.sleep(0.01)
        return condition()

    failures = []
    if not wait_for(lambda: HISTORY_TAB_ORDER[0] in reached, 60):
        failures.append('the history window never had the focus on its attempts: %r' % reached)
    else:
        del reached[:reached.index(HISTORY_TAB_ORDER[0])]
        while reached[-1] != HISTORY_TAB_ORDER[-1] and len(reached) <= len(HISTORY_TAB_ORDER) + 2:
            before = len(reached)
            Atspi.generate_keyboard_event(KEY_TAB, None, Atspi.KeySynthType.SYM)
            if not wait_for(lambda: len(reached) > before, 10):
                failures.append('Tab moved the focus nowhere after %r' % reached[-1])
                break
        if reached != HISTORY_TAB_ORDER:
            failures.append('Tab went through the history as %r, not %r' % (reached, HISTORY_TAB_ORDER))
        else:
            Atspi.generate_keyboard_event(KEY_SPACE, None, Atspi.KeySynthType.SYM)
    if not failures:
        wait_for(lambda: False, 30)
    if program.poll() is None:
        program.kill()
        program.wait()
    listener.deregister('object:state-changed:focused')
    output.seek(0)
    lines = output.read().splitlines()
    if not failures and 'history closed' not in lines:
        failures.append('Space on Close did not close the history: exit %s, output %r' % (program.returncode, lines))

    print('history, Tab by Tab:      %s' % reached)
    for failure in failures:
        print('FAIL: ' + failure)
    print('History Tab check %s' % ('failed' if failures else 'passed'))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
