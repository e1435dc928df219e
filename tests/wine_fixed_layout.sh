#!/bin/sh
# Wine with the address space laid out the same each time. Laid out at random,
# now and then a mapping already stands where Wine must place its shared page
# ("failed to map the shared user data") and Wine ends, status 1, before the
# program starts: about one run in four thousand here.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  exec setarch "$(uname -m)" -R wine "$@"
fi
exec wine "$@"
