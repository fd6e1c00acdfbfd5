#!/usr/bin/python3
"""Listens on the AT-SPI bus, as a screen reader does, to a program that takes a demo exam
(tests/accessprobe.cpp), and checks what arrives:

- every announcement the program made arrives once, as object:state-changed:showing of
  an object in the notification role, under the announced text;
- the clock ("Time left") raises no event at all over the whole countdown, nor does any
  label while the countdown runs;
- a message box arrives as a window of the alert role that holds its text.

The probe takes a step only when told to on its standard input, and is told only once
everything its last step raised has been heard, so a slow machine makes the check slower,
never wrong. Its lines:
    ping         raise a name change on the application; answers "pinged"
    next         take the next step; answers "stepped", or "done" after the last one
    close        close the message box that is open
    quit         end, with exit status 0
and it reports "ready" once the exam window is up, "announced: TEXT" for each
announcement and "box" just before the message box opens. A ping is heard only once the
program's accessibility bridge knows this listener, and the bus keeps what one program
sends in order: a ping heard after a step means all the step raised has been heard.

Run inside a session bus and an X display, the way tests/atspi-check.sh does:
    xvfb-run -a dbus-run-session -- tests/atspi-check.py PROBE
Exit status: 0 passed, 1 failed, 77 the AT-SPI stack could not be started here.
"""

import os
import subprocess
import sys

try:
    import gi
    gi.require_version('Atspi', '2.0')
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print('skip: no AT-SPI bindings for Python (%s)' % error)
    sys.exit(77)

BUS_LAUNCHER = '/usr/libexec/at-spi-bus-launcher'
CLOCK = 'Time left'
BOX_TEXT = 'Your answer was not saved.'
# Only a safety net: each step waits for what says it is done, not for a time.
OVERALL_SECONDS = 150
# How long a ping may go unheard before the next is sent, while the program's bridge is
# still finding the listeners; later pings are never repeated.
REPING_MS = 250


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
        return Check(probe).run()
    finally:
        launcher.terminate()
        launcher.wait()


def is_ping(event):
    kind, _, _, role, _ = event
    return kind == 'object:property-change:accessible-name' and role == 'application'


class Check:
    """Leads the probe through its steps, one handshake at a time."""

    def __init__(self, probe):
        self.probe_path = probe
        self.events = []     # (type, detail1, name, role, texts below an alert)
        self.lines = []      # what the probe wrote
        self.said = []       # its announcements
        self.pending = b''
        self.phase = 'start'  # start, steps, box, closing, last, quitting
        self.stepped = False   # the probe has taken the step it was told to take
        self.ping_from = None  # a ping heard at or after this event counts
        self.reping = None
        self.timed_out = False
        self.loop = GLib.MainLoop()

    def run(self):
        listener = Atspi.EventListener.new(self.on_event)
        for kind in ('object:state-changed:showing', 'object:property-change', 'object:text-changed',
                     'object:state-changed:checked', 'window:activate'):
            if not listener.register(kind):
                print('skip: the AT-SPI registry does not answer')
                return 77

        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb')
        self.probe = subprocess.Popen([self.probe_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, env=env)
        GLib.io_add_watch(self.probe.stdout.fileno(), GLib.PRIORITY_DEFAULT,
                          GLib.IOCondition.IN | GLib.IOCondition.HUP, self.on_output)
        GLib.timeout_add_seconds(OVERALL_SECONDS, self.on_overall_timeout)
        self.loop.run()

        if self.probe.poll() is None:
            self.probe.kill()
        self.probe.wait()
        listener.deregister('object:state-changed:showing')
        return self.verdict()

    # The probe's side of the handshakes.

    def tell(self, command):
        try:
            self.probe.stdin.write(command.encode() + b'\n')
            self.probe.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass

    def ping(self):
        self.ping_from = len(self.events)
        self.tell('ping')

    def on_output(self, fd, condition):
        data = os.read(fd, 65536)
        if not data:
            self.loop.quit()
            return False
        self.pending += data
        *complete, self.pending = self.pending.split(b'\n')
        for line in complete:
            self.on_line(line.decode('utf-8', 'replace'))
        return True

    def on_line(self, line):
        self.lines.append(line)
        if line.startswith('announced: '):
            self.said.append(line[len('announced: '):])
        elif line == 'ready':
            self.ping()
        elif line == 'pinged' and self.phase == 'start' and self.reping is None:
            self.reping = GLib.timeout_add(REPING_MS, self.on_reping)
        elif line == 'box':
            self.phase = 'box'
        elif line == 'stepped':
            self.phase = 'steps'
            self.stepped = True
        elif line == 'done':
            self.phase = 'last'
            self.ping()
        self.advance()

    def on_reping(self):
        self.reping = None
        if self.phase == 'start':
            self.ping()
        return False

    def on_event(self, event):
        name, role = describe(event.source)
        # A message box is read while it is there.
        texts = texts_below(event.source) if role == 'alert' else []
        self.events.append((event.type, event.detail1, name, role, texts))
        self.advance()

    def pinged(self):
        return self.ping_from is not None and any(is_ping(e) for e in self.events[self.ping_from:])

    def next_step(self):
        self.phase = 'steps'
        self.stepped = False
        self.tell('next')

    def advance(self):
        """Tells the probe what comes next once what it last did has been heard."""
        if self.phase == 'start' and self.pinged():
            self.next_step()
        elif self.phase == 'steps' and self.stepped and len(self.heard()) >= len(self.said):
            self.next_step()
        elif self.phase == 'box' and any(BOX_TEXT in texts for texts in self.alerts()):
            self.phase = 'closing'
            self.tell('close')
        elif self.phase == 'last' and self.pinged():
            self.phase = 'quitting'
            self.tell('quit')

    def on_overall_timeout(self):
        self.timed_out = True
        self.loop.quit()
        return False

    # What arrived.

    def heard(self):
        return [name for kind, detail, name, role, _ in self.events
                if kind == 'object:state-changed:showing' and detail == 1 and role == 'notification']

    def alerts(self):
        return [texts for kind, detail, name, role, texts in self.events
                if kind in ('window:activate', 'object:state-changed:showing') and detail == 1 and role == 'alert']

    def verdict(self):
        failures = []
        lines = self.lines
        if self.timed_out:
            failures.append('gave up after %d s waiting in the %s step' % (OVERALL_SECONDS, self.phase))
        if self.probe.returncode != 0 or 'done' not in lines:
            failures.append('the probe did not finish: exit %s, output %r' % (self.probe.returncode, lines))

        events = [e for e in self.events if not is_ping(e)]
        heard = self.heard()
        # The clock by its name; and any label that changed while the countdown ran, from
        # the first notification to time up, in case the clock had lost its name.
        showing = [i for i, (kind, detail, name, role, _) in enumerate(events)
                   if kind == 'object:state-changed:showing' and detail == 1 and role == 'notification']
        during = events[showing[0]:showing[-1]] if showing else []
        clock = [(kind, name) for kind, detail, name, role, _ in events if name == CLOCK]
        clock += [(kind, name) for kind, detail, name, role, _ in during
                  if role == 'label' and kind.startswith(('object:property-change', 'object:text-changed'))]
        alerts = self.alerts()

        print('announced by the program: %s' % self.said)
        print('heard as notifications:   %s' % heard)
        print('events from the clock:    %d' % len(clock))
        print('message box events:       %d' % len(alerts))

        if len(self.said) < 4:
            failures.append('expected the time asked for, 5 and 1 minutes left and time up; got %r' % self.said)
        if heard != self.said:
            failures.append('notifications heard %r differ from those announced %r' % (heard, self.said))
        if clock:
            failures.append('the clock raised %d events: %r' % (len(clock), clock[:5]))
        if not any(BOX_TEXT in texts for texts in alerts):
            failures.append('no message box arrived as an alert window with its text')

        for failure in failures:
            print('FAIL: ' + failure)
        print('AT-SPI check %s' % ('failed' if failures else 'passed'))
        return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
