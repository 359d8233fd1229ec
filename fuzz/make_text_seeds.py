#!/usr/bin/python3
# Writes the seeds of the fuzz targets whose inputs are page answers, names,
# preference blobs, print answers and video items (fuzz/seeds/<target>/):
#
#     /usr/bin/python3 fuzz/make_text_seeds.py   (from the top folder)
#
# The DICOM, JPEG 2000, preference and text seeds come from vemi_fuzz_seeds.
import os, struct
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.filebase import DicomBytesIO
from pydicom.filewriter import write_dataset
root='fuzz/seeds'
def w(target,name,data):
    os.makedirs(f'{root}/{target}',exist_ok=True)
    if isinstance(data,str): data=data.encode()
    open(f'{root}/{target}/{name}','wb').write(data)
w('script_json','walk','[["OSDBP_NAME|OSDBP_ID",0],["OSELT_CHECK",1],["OSELT_CHOICE",3],["OSELT_IMG_1",4]]')
w('script_json','read_back','[["OSELT_A",0,"caf\\u00e9 \\"quoted\\"\\n"],["OSELT_C",3,2],["OSELT_I",4,"file:///tmp/a%20b.png"],["OSELT_N",1,null]]')
w('script_json','out_of_range','[["OSELT_C",3,-5e35],["OSELT_D",2147483648],[1e308,-1.5,0.5e-10]]')
w('script_json','surrogates','"\\ud83d\\ude00 \\ud800 x"')
w('script_json','lone_surrogates','[["OSELT_FINDINGS",0,"Lone \\ud83d\\u0001 typed \\udc00\\ud83d\\ud83d\\ude00 \\ud83d"],["OSELT_N",1,1]]')
w('script_json','size','[512,400]')
w('script_json','nested','['*60+']'*60)
w('script_json','literals','[true,false,null,"",[]]')
w('report_names','image','images/OSELT_IMG_1.png\n1.0')
w('report_names','parent','../escape.html\n2')
w('report_names','deep','a/b/c/index.html\n10.0.1')
w('report_names','absolute','/etc/passwd\n9.0')
w('report_names','backslash','a\\b:c\n1.a.2')
w('report_names','dots','..a/.b/...\n01.002')
w('report_names','empty_parts','a//b/\n')
def enc(ds, implicit):
    fp=DicomBytesIO(); fp.is_little_endian=True; fp.is_implicit_VR=implicit
    write_dataset(fp,ds); return fp.getvalue()
def film_box(n, with_uid=True):
    ds=Dataset()
    ds.ImageDisplayFormat='STANDARD\\2,2'
    ds.FilmOrientation='PORTRAIT'
    seq=Sequence()
    for k in range(n):
        it=Dataset()
        it.ReferencedSOPClassUID='1.2.840.10008.5.1.1.4'
        if with_uid: it.ReferencedSOPInstanceUID='1.2.826.0.1.3680043.9.7777.%d'%(k+1)
        seq.append(it)
    ds.ReferencedImageBoxSequence=seq
    return ds
w('print_replies','four_implicit',bytes([3,0])+enc(film_box(4),True))
w('print_replies','four_explicit',bytes([3,1])+enc(film_box(4),False))
w('print_replies','many_for_one',bytes([0,0])+enc(film_box(40),True))
w('print_replies','no_uids',bytes([3,1])+enc(film_box(4,False),False))
w('print_replies','no_sequence',bytes([3,0])+enc(Dataset(),True))
def blob(parts, big):
    o=b''
    e='>' if big else '<'
    for kind,v in parts:
        if kind=='b': o+=bytes([v])
        elif kind=='h': o+=struct.pack(e+'H',v)
        elif kind=='i': o+=struct.pack(e+'i',v)
        elif kind=='s':
            u=v.encode(); o+=struct.pack(e+'i',len(u))+u
    return o
def template(name):
    return [('s',name),('b',1),('b',0),('b',2),('h',512),('h',384),('b',1),('b',1),('b',0),('b',1),('b',1),('b',12)]
def info(templates):
    p=[('b',3),('b',1),('b',2),('b',1),('b',1),('b',1),('s','%PID%_%MOD%_%INSTNUM%'),('b',0),('b',1),('i',len(templates))]
    for t in templates: p+=template(t)
    return p
for big in (0,1):
    for ver,bits in ((-1,0),(2,3)):
        head=big | (bits<<1)
        w('export_settings',f'settings_v{ver}_{"big" if big else "little"}',bytes([head])+blob(info(['','CT','MR \u00e9']),big))
    w('export_settings',f'template_{"big" if big else "little"}',bytes([big|8])+blob(template('US'),big))
w('export_settings','count_too_big',bytes([0])+blob(info([])[:-1]+[('i',100001)],0))
w('export_settings','short',bytes([0])+blob(info(['CT']),0)[:-3])
def item(data): return struct.pack('<HHI',0xFFFE,0xE000,len(data))+data
delim=struct.pack('<HHI',0xFFFE,0xE0DD,0)
w('video_stream','two_fragments',item(b'')+item(b'\x00\x00\x01\xb3'+b'A'*60)+item(b'B'*4096+b'\x00\x00')+delim)
w('video_stream','one_fragment',item(b'')+item(b'\x00\x00\x01\xba'*16)+delim)
w('video_stream','cut_short',item(b'')+item(b'C'*100)+struct.pack('<HHI',0xFFFE,0xE000,5000)+b'D'*300)
w('video_stream','bad_tag',item(b'')+item(b'E'*8)+struct.pack('<HHI',0x0008,0x0010,4)+b'FFFF'+delim)
w('video_stream','undefined_item',item(b'')+struct.pack('<HHI',0xFFFE,0xE000,0xFFFFFFFF)+b'G'*16+delim)
w('video_stream','odd_lengths',item(b'\x00'*4)+item(b'H'*7)+item(b'I'*3)+delim)
# The XML control's command files (first byte: bit 0 gives the 8-character
# control password) and the burning program's output.
def command(body):
    return '<?xml version="1.0"?>\n<root>\n' + body + '</root>\n'
w('xml_command','open_exam','\x00'+command('<key>Operation</key><string>Open exam</string>\n<key>Options</key><dict><key>Window</key><string>Maximize</string>'
  '<key>Sorting</key><dict><key>Field</key><string>Accession number</string><key>Ascending</key><integer>1</integer></dict></dict>\n'
  '<key>Source</key><dict><key>Target</key><string>MY COMPUTER|DICOMIMG</string><key>User</key><string>reader</string><key>Password</key><string>pw</string></dict>\n'
  '<key>Study</key><dict><key>PID</key><string>12345</string><key>Study Date</key><string>20240305</string><key>Birthdate</key><string>1970</string>'
  '<key>Modality</key><string>CT</string></dict>\n'
  '<key>Hanging Protocol</key><dict><key>Name</key><string>Chest two up</string><key>Layout</key><string>Compare</string></dict>\n'))
w('xml_command','encrypted_password','\x01'+command('<key>Operation</key><string>Open exam</string>\n'
  '<key>Source</key><dict><key>Target</key><string>A|B|C</string><key>Encrypted Password</key><string>xt2FI0AE</string></dict>\n'))
w('xml_command','bad_base64','\x01'+command('<key>Operation</key><string>Open exam</string>\n'
  '<key>Source</key><dict><key>Target</key><string>A</string><key>Encrypted Password</key><string>!!==x</string></dict>\n'))
w('xml_command','too_many_names','\x00'+command('<key>Operation</key><string>Open exam</string>\n'
  '<key>Source</key><dict><key>Target</key><string>' + '|'.join(['n']*40) + '</string></dict>\n'))
w('xml_command','too_long','\x00'+command('<key>Operation</key><string>Open exam</string>\n'
  '<key>Source</key><dict><key>Target</key><string>A</string></dict><key>Study</key><dict><key>PID</key><string>' + 'p'*5000 + '</string></dict>\n'))
w('xml_command','disconnect','\x00'+command('<key>Operation</key><string>Disconnect</string>\n<key>Target</key><string>MY COMPUTER|DICOMIMG</string>\n'
  '<key>Options</key><dict><key>Window</key><string>Sideways</string></dict>\n'))
w('xml_command','disconnect_all','\x00'+command('<key>Operation</key><string>Disconnect</string>\n<key>Source</key><dict><key>Target</key><string>|</string></dict>\n'))
w('xml_command','unknown','\x00'+command('<key>Operation</key><integer>3</integer><key>Source</key><array><string>x</string></array>\n'))
w('disc_program_output','failed_burn','xorriso 1.5.4 : RockRidge filesystem manipulator, libburnia project.\n\n'
  'libburn : SORRY : Neither stdio-path nor its directory exist\n'
  "xorriso : FAILURE : Cannot acquire drive 'stdio:/nonexistent_dir/x.iso'\n"
  "xorriso : aborting : -abort_on 'FAILURE' encountered 'FAILURE'\n")
w('disc_program_output','blank_disc',"Drive type   : vendor 'YOYODYNE' product 'WARP DRIVE' revision 'FX01'\n"
  'Media current: stdio file, overwriteable\nMedia status : is blank\nMedia blocks : 0 readable , 36242264 writable\n')
w('disc_program_output','long_line','x : FATAL : ' + '\u00e9'*400 + '\r\nlibisofs:MISHAP:\t\x1b[1m cut\x7f  \n')
