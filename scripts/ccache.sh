# Sourced by the build scripts: the compiler cache lives outside the checkout, so a fresh
# clone (CI) reuses the objects of the last build on this machine, and paths inside the
# checkout are hashed relative to it, so a clone elsewhere hits the same entries.
root=${root:?}
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tervan-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
# Precompiled headers: the cache keys them by content, not by time stamps.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
mkdir -p "$CCACHE_DIR"
