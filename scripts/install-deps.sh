# Sourced by test.sh and demo.sh: installs the Debian packages the build needs,
# only those that are missing. A script that needs more lists them in qm_extra_packages.
# Installing needs root: a user who is not root goes through sudo; without sudo the
# script names the packages and the command to run as root, and ends with status 2.
qm_packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
  libbenchmark-dev libssl-dev zlib1g-dev libtinyxml-dev qt6-base-dev xvfb xauth x11-utils imagemagick
  fonts-wqy-zenhei ${qm_extra_packages[@]+"${qm_extra_packages[@]}"})
qm_missing=()
for p in "${qm_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || qm_missing+=("$p")
done
if [ ${#qm_missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These Debian packages are missing: ${qm_missing[*]}" >&2
      echo "Installing them needs root, and there is no sudo here. As root, run:" >&2
      echo "  apt-get update && apt-get install -y ${qm_missing[*]}" >&2
      echo "then run $0 again." >&2
      exit 2
    fi
    SUDO="sudo"
  fi
  echo "Installing: ${qm_missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${qm_missing[@]}" >/dev/null
fi
