# Sourced by run-demo and run-admin: builds what is missing, reads the archive options, and
# starts a program on the display there is or, when none answers, on a virtual display of its
# own that import and xdotool reach (no authorization file: local programs may connect).

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

# Installs the missing packages; builds both programs and the archive maker.
build_programs() {
    "$root/scripts/install-deps"
    BUILD_DIR="$build" "$root/scripts/build" VardomelClient VardomelAdmin vardomel-mkarchive
}

# Prints the usage of the script named $1 to standard output.
print_usage() {
    cat <<EOT
Usage: $1 [--home DIR | --new DIR] [PROGRAM OPTION...]

Builds what is missing and starts the program on the archive in DIR; without a display
that answers, on a virtual one of its own, whose number it prints.
  --home DIR   the archive home (default: the demo archive, written when missing)
  --new DIR    first writes a new, empty archive into DIR (vardomel-mkarchive DIR)
A wrong option ends the script with status 2.
EOT
}

# Reads --home DIR, --new DIR and --help from the arguments, for the script named $1: sets
# home (empty when not given) and new_archive, and puts the other arguments into
# program_arguments. A usage error ends the script with status 2.
read_archive_options() {
    local script="$1"
    shift
    home=""
    new_archive=""
    program_arguments=()
    while [ $# -gt 0 ]; do
        case "$1" in
        --help | -h)
            print_usage "$script"
            exit 0
            ;;
        --home | --new)
            if [ $# -lt 2 ] || [ -z "$2" ]; then
                echo "$script: the option $1 needs a folder: $1 DIR." >&2
                print_usage "$script" >&2
                exit 2
            fi
            [ "$1" = --home ] && home="$2" || new_archive="$2"
            shift
            ;;
        --home=?*) home="${1#--home=}" ;;
        --new=?*) new_archive="${1#--new=}" ;;
        *) program_arguments+=("$1") ;;
        esac
        shift
    done
    if [ -n "$home" ] && [ -n "$new_archive" ]; then
        echo "$script: give either --home or --new." >&2
        exit 2
    fi
}

# Makes the archive the options ask for and sets home to it: a new empty one for --new, the
# demo archive (written when missing) when no --home was given.
prepare_archive() {
    if [ -n "$new_archive" ]; then
        "$build/bin/vardomel-mkarchive" "$new_archive"
        home="$new_archive"
    elif [ -z "$home" ]; then
        home="${VARDOMEL_DEMO:-$root/demo-archive}"
        [ -d "$home/DBfiles" ] || "$build/bin/vardomel-mkarchive" "$home" --demo
    fi
}

# Whether the display the environment names answers, as far as a shell can tell: the Wayland
# socket, or a local X display's socket; a remote X display is taken as it stands (the
# program itself tries it).
display_answers() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        local socket="$WAYLAND_DISPLAY"
        [ "${socket#/}" != "$socket" ] || socket="${XDG_RUNTIME_DIR:-}/$WAYLAND_DISPLAY"
        [ -S "$socket" ] && return 0
    fi
    case "${DISPLAY:-}" in
    "") return 1 ;;
    :* | unix:*)
        local number="${DISPLAY#*:}"
        [ -S "/tmp/.X11-unix/X${number%%.*}" ]
        ;;
    *) return 0 ;;
    esac
}

# Starts Xvfb on the first free display from number $1 on, and openbox on it (without a
# window manager keyboard focus does not arrive); sets virtual_display. Both are stopped
# when the script ends.
start_virtual_display() {
    local number="$1" attempts=0
    marker_folder="$(mktemp -d "${TMPDIR:-/tmp}/vardomel-display-XXXXXX")"
    trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$marker_folder"' EXIT
    while :; do
        # A server that cannot start at all (no fonts, no socket folder) is not tried forever.
        attempts=$((attempts + 1))
        if [ "$attempts" -gt 20 ]; then
            echo "Cannot start a virtual display (Xvfb) from :$1 on." >&2
            exit 1
        fi
        while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
            number=$((number + 1))
        done
        Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        local server=$!
        for _ in $(seq 50); do
            [ -S "/tmp/.X11-unix/X${number}" ] && break
            kill -0 "$server" 2>/dev/null || break
            sleep 0.1
        done
        # Another server may have taken the number meanwhile: then the next one.
        kill -0 "$server" 2>/dev/null && [ -S "/tmp/.X11-unix/X${number}" ] && break
        number=$((number + 1))
    done
    virtual_display=":$number"
    unset WAYLAND_DISPLAY
    export DISPLAY="$virtual_display"
    if command -v openbox >/dev/null 2>&1; then
        # The program starts once openbox manages the display: a window shown while openbox
        # takes the display over can be lost on the way, and then it never appears.
        local ready="$marker_folder/openbox-ready"
        openbox --startup "touch '$ready'" >/dev/null 2>&1 &
        for _ in $(seq 100); do
            [ -e "$ready" ] && break
            sleep 0.05
        done
    fi
}

# Runs the program (the command from $3 on), called $2 in what is printed, on the display
# there is, or on a virtual one from display number $1 on (VARDOMEL_VIRTUAL_DISPLAY chooses
# another first number). Ends the script with the program's status.
run_on_a_display() {
    local first_number="${VARDOMEL_VIRTUAL_DISPLAY:-$1}" name="$2"
    shift 2
    if [ -n "${QT_QPA_PLATFORM:-}" ] || display_answers; then
        exec "$@"
    fi
    start_virtual_display "$first_number"
    cat >&2 <<EOT
No display answers: $name runs on the virtual display $virtual_display, which no screen shows,
on the archive in $home.
  Look at it:  import -display $virtual_display -window root shot.png   (Debian package imagemagick)
  Drive it:    DISPLAY=$virtual_display xdotool ...                       (Debian package xdotool)
  Stop it:     Ctrl+C here, or close the program (Database > Exit).
EOT
    local status=0
    "$@" || status=$?
    exit "$status"
}
