" Reads an assembler output into the quickfix list with the kit's compiler
" plugin, then jumps from error to error as a user would (:cfirst, :cnext) and
" writes, per error, the file and line it landed on and the text of that line.
"   vim -u NONE -i NONE -N -es --cmd 'let g:editors=...' --cmd 'let g:output=...'
"       --cmd 'let g:result=...' -S quickfix.vim
let &runtimepath = g:editors . '/vim,' . &runtimepath
compiler tvx6502
execute 'cgetfile ' . fnameescape(g:output)
let s:lines = []
for s:entry in getqflist()
  if s:entry.valid && s:entry.text =~ '\r'
    call add(s:lines, 'message keeps its carriage return: ' . s:entry.text)
  endif
endfor
let s:count = len(filter(getqflist(), 'v:val.valid'))
if s:count > 0
  cfirst
  for s:i in range(s:count)
    if s:i > 0
      cnext
    endif
    call add(s:lines, expand('%:.') . ':' . line('.') . ':' . getline('.'))
  endfor
endif
call writefile(s:lines, g:result)
qall!
