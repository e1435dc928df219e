# Turns a Markdown text of docs/ into a text file that Windows opens with a
# double click: UTF-8 with a byte-order mark (Notepad then never guesses the
# code page) and CRLF line ends; the markers of generated parts are dropped.
# cmake -DIN=guide.md -DOUT=guide.txt -P windows_text.cmake
file(READ "${IN}" text)
string(REGEX REPLACE "<!-- (generated: [^\n]*|end generated) -->\n" "" text "${text}")
# Bold marks only clutter plain text; the backticks stay, they set off what to type.
string(REPLACE "**" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUT}" "${bom}${text}")
