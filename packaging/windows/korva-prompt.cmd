@echo off
rem SPDX-License-Identifier: MIT
rem The "KORVA command prompt" of the Start menu: a command prompt in the user's own folder in which
rem korva-cli and korva are found (the folder of this file comes first on PATH).
title KORVA command prompt
set "PATH=%~dp0;%PATH%"
cd /d "%USERPROFILE%"
echo KORVA command prompt: "korva-cli --help" says what korva-cli does.
