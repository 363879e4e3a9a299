# The plain Python scraper that milianfang-cli extract --json is compared with: read the
# page, decode GBK, run the entry pattern with re.finditer, print the same JSON.
import json, re, sys
PATTERN = re.compile('收录时间：<span\\s+class="prop_val">(.*?)</span>[\\s\\S]*?'
                     '大小：<span\\s+class="prop_val">(.*?)</span>[\\s\\S]*?'
                     '文件数：<span\\s+class="prop_val">(.*?)</span></span> '
                     '<a\\s+href="(.*?)&xl=[\\s\\S]*?&dn=(.*?)">\\s+<img')
page = open(sys.argv[1], 'rb').read().decode('gbk', 'replace')
m = re.search('totalPages:(.*?),', page)
rows = [{'name': g[4], 'magnetLink': g[3], 'fileCount': g[2], 'size': g[1], 'date': g[0]}
        for g in (x.groups() for x in PATTERN.finditer(page))]
print(json.dumps({'totalPages': int(m.group(1)) if m else 0, 'rows': rows}, ensure_ascii=False, indent=2))
