@echo off
rem The Start menu's command prompt of KLADR Pack: a prompt in which kladr-pack
rem runs by its name, its folder put first on this prompt's PATH only.
rem With arguments it runs kladr-pack with them and ends with its exit status.
set "PATH=%~dp0;%PATH%"
if "%~1"=="" goto prompt
kladr-pack %*
exit /b
:prompt
title KLADR Pack
cd /d "%USERPROFILE%"
kladr-pack --help
cmd /k
