# Run at install time: writes the desktop entry for the prefix being installed to, then installs
# it. The entry names the command in full, since ~/.local/bin and /usr/games are not on every
# desktop session's PATH. Set by the caller: veldrin_entry_template, veldrin_entry_dir,
# veldrin_bindir.
set(VELDRIN_DESKTOP_EXEC "${CMAKE_INSTALL_PREFIX}/${veldrin_bindir}/veldrin")
file(READ "${veldrin_entry_template}" entry)
string(CONFIGURE "${entry}" entry @ONLY)
file(WRITE "${veldrin_entry_dir}/com.brenhold.veldrin.desktop" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${veldrin_entry_dir}/com.brenhold.veldrin.desktop")
