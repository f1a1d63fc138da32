#!/usr/bin/python3
"""access_listener.py: an assistive technology that only listens. It subscribes to the events a
screen reader follows (focus, names, text, children) through the AT-SPI registry (Debian's
python3-pyatspi) and serves them until it is ended, so that a window on the same bus records
its accessible tree each frame, as it does for a screen reader."""
import pyatspi


def heard(_event):
    pass


for event in ("object:state-changed:focused", "object:property-change:accessible-name",
              "object:text-changed:insert", "object:children-changed"):
    pyatspi.Registry.registerEventListener(heard, event)
pyatspi.Registry.start()
