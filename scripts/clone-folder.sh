# Sourced by every script first thing: the checks of the folder the repository was
# cloned into.

# qm_check_clone_folder FOLDER [builds]
# Refuses a folder whose path holds a '"': CMake cannot find its packages from there,
# and the sanitizers' options, which quote the path, cannot hold one. A script that
# builds (builds) says, once for it and the scripts it runs, that Ninja rebuilds
# everything on every run in a folder whose path holds a "'": it splits the paths of
# the compiler's dependency files at that character.
qm_check_clone_folder() {
  local folder="$1"
  if [[ "$folder" == *'"'* ]]; then
    echo "The repository lies in $folder, whose path holds a '\"': nothing builds there." >&2
    echo "Clone it into a folder whose path holds no '\"' and run the script there." >&2
    exit 2
  fi
  if [ "${2:-}" = builds ] && [[ "$folder" == *"'"* ]] && [ -z "${QM_REBUILD_NOTE_SAID:-}" ]; then
    echo "Note: the path of $folder holds a \"'\": Ninja rebuilds everything on every run in such a folder."
    export QM_REBUILD_NOTE_SAID=1
  fi
}
